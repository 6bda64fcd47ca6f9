#ifndef MORVELIN_DIALOGUE_TITLE_BOX_H_
#define MORVELIN_DIALOGUE_TITLE_BOX_H_

#include "console/console.h"

namespace morvelin {

// Prints the three rows of the title box, each filling its row exactly and
// ending with a line end.
void PrintTitleBox(Console& console);

}  // namespace morvelin

#endif  // MORVELIN_DIALOGUE_TITLE_BOX_H_
