/*
 * Spells out English letter-to-sound rules as string tables, one per letter, joined in an index
 * that EnglishRules hands out. WordToPhonemes goes to the table of the letter it stands on and
 * takes the first rule that fits, so order inside a table decides the result and a rule placed
 * after a broader one is not reached. A rule may consume several letters, which then skip their
 * own tables, and an empty right side makes its letters silent.
 */
#include "speech/english_rules.h"

// Each letter's rules run from the special to the general; the last rule of
// a letter fits everywhere. The notation is described in letter_to_sound.h.

namespace morvelin {
namespace speech {
namespace {

// ARE stands ahead of [AR]#, whose vowel context would accept the final E and give Er instead of
// Ar. [A]WA must likewise precede [AW]: in AWAY the first A gives @, the W is left to its own
// table and [AY] gives e, so the word reads @we.
const char* const kA[] = {
    " [A] =@",     " [ARE] =Ar",   " [AR]O=@r",    "[AR]#=Er",
    "^[AS]#=es",   "[A]WA=@",      "[AW]=O",       " :[ANY]=Eni",
    "[A]^+#=e",    "#:[ALLY]=@li", " [AL]#=@l",    "[AGAIN]=@gEn",
    "#:[AG]E=Ij",  "[A]^%=e",      "[A]^+:#=a",    " :[A]^+ =e",
    "[AIR]=Er",    "[AI]=e",       "[AY]=e",       "[AUGH]=O",
    "[AU]=O",      "#:[AL] =@l",   "#:[ALS] =@lz", "[ALK]=Ok",
    "[ALF]=af",    "[ALM]=Am",     "[AL]^=Ol",     " :[ABLE]=eb@l",
    "[ABLE]=@b@l", "[ANG]+=enj",   " W[AS] =Vz",   "W[A]T=A",
    "W[AR]=Or",    "[ARR]=ar",     "[AR]=Ar",      "[A]=a",
    nullptr};

// M[B] has nothing after its equals sign, so the B of LAMB is consumed without a sound.
const char* const kB[] = {" [BE]^#=bI",  "[BEING]=biIN", " [BOTH] =boT",
                          " [BUS]#=bIz", "[BUIL]=bIl",   "[BB]=b",
                          "M[B] =",      "[B]=b",        nullptr};

const char* const kC[] = {" [CH]^=k", "^E[CH]=k",   "[CH]=C",   " S[CI]#=sY",
                          "[CI]A=S",  "[CI]O=S",    "[CI]EN=S", "[C]+=s",
                          "[CK]=k",   "[COM]%=kVm", "[CC]+=ks", "[CC]=k",
                          "[C]=k",    nullptr};

// The voiced test comes before ^, which accepts voiced consonants too. CALLED has L before its ED
// and ends in d; JUMPED has P, fails the voiced test and ends in t.
const char* const kD[] = {"#:[DED] =dId",  "#:.E[D] =d", "#:^E[D] =t",
                          " [DE]^#=dI",    " [DO] =du",  " [DOES]=dVz",
                          " [DOING]=duIN", " [DOW]=dW",  "[DU]A=ju",
                          "[D]G+=",        "[DD]=d",     "[D]=d",
                          nullptr};

// The first rule needs an earlier vowel, so the E of MAKE is silent, while HE has none and falls
// to the second rule, giving i. Before a final S the sibilant rule goes first: BOXES keeps an I,
// MAKES loses its E.
const char* const kE[] = {
    "#:[E] =",    " :[E] =i",   "T[E]D =I",     "D[E]D =I",  "#:[E]D =",
    "[EV]ER=Ev",  "[E]^%=i",    "[ERI]#=iri",   "[ERI]=ErI", "#:[ER]#=R",
    "[ER]#=Er",   "[ER]=R",     " [EVEN]=ivEn", "@[EW]=u",   "[EW]=yu",
    "[E]O=i",     "#:&[E]S =I", "#:[E]S =",     "#:[E]LY =", "#:[EMENT]=mEnt",
    "[EFUL]=fUl", "[EE]=i",     "[EARN]=Rn",    " [EAR]^=R", "[EAD]=Ed",
    "#:[EA] =i@", "[EA]SU=E",   "[EA]=i",       "[EIGH]=e",  "[EI]=i",
    " [EYE]=Y",   "[EY]=i",     "[EU]=yu",      "[E]=E",     nullptr};

const char* const kF[] = {"[FUL]=fUl", "[FF]=f", "[F]=f", nullptr};

// BEGIN shows why the B# rule precedes [G]+: its G follows B and a vowel at the start of the word
// and stays g, where the front vowel after it would otherwise make it j.
const char* const kG[] = {"[GIV]=gIv", " [G]I^=g", "[GE]T=gE", "SU[GGES]=gjEs",
                          "[GG]=g",    " B#[G]=g", "[G]+=j",   "[GREAT]=gret",
                          "#[GH]=",    " [GH]=g",  "[GN] =n",  " [GN]=n",
                          "[G]=g",     nullptr};

// H sounds before a vowel letter and is dropped elsewhere, as in JOHN.
const char* const kH[] = {" [HAV]=hav", " [HAS] =haz", " [HERE]=hir",
                          " [HOUR]=WR", "[HOW]=hW",    "[H]#=h",
                          "[H]=",       nullptr};

const char* const kI[] = {" [IN]=In",  " [I] =Y",      " [IS] =Iz", "[IN]D=Yn",
                          "[IER]=iR",  "#:R[IED] =id", "[IED] =Yd", "[IEN]=iEn",
                          "[IE]T=YE",  " :[I]%=Y",     "[I]%=Y",    "[IE]=i",
                          "[I]^+:#=I", "[IR]#=Yr",     "[IZ]%=Yz",  "[IS]%=Yz",
                          "[I]D%=Y",   "#:^[I]^+=I",   "[I]^E=Y",   "[IR]=R",
                          "[IGH]=Y",   "[ILD]=Yld",    "[IGN] =Yn", "[IGN]^=Yn",
                          "[IQUE]=ik", "[I]A=Y",       "[I]=I",     nullptr};

const char* const kJ[] = {"[J]=j", nullptr};

const char* const kK[] = {" [K]N=", "[K]=k", nullptr};

// L[L] drops the second L of a pair because the first has already sounded. In LITTLE the final LE
// is taken as one match and gives @l.
const char* const kL[] = {"[LO]C#=lo",  "L[L]=", "#:^[LE] =@l",
                          "[LEAD]=lid", "[L]=l", nullptr};

const char* const kM[] = {"[MOV]=muv", "[MM]=m", "[M]=m", nullptr};

// NG before a vowel keeps its g, so FINGER gets Ng, while SING falls through to the plain N.
const char* const kN[] = {"E[NG]+=nj", "[NG]R=Ng", "[NG]#=Ng",   "[NGL]%=Ng@l",
                          "[NG]=N",    "[NK]=Nk",  " [NOW] =nW", "[NN]=n",
                          "[N]=n",     nullptr};

// [OUGHT] must precede [OUGH]: BOUGHT takes Ot, but with the order reversed it would get Vf and
// then a t. ROUGH has no T and reaches Vf.
const char* const kO[] = {
    "[OF] =@v",   "[OROUGH]=Ro", "#:[OR] =R",   "#:[ORS] =Rz", "[OR]=Or",
    " [ONE]=wVn", "[OWN] =on",   "[OW]N=W",     "[OW]=o",      " [OVER]=ovR",
    "[OV]=Vv",    "[O]^%=o",     "[O]^EN=o",    "[OL]D=ol",    "[OUGHT]=Ot",
    "[OUGH]=Vf",  " [OU]=W",     "H[OU]S#=W",   "[OUS]=@s",    "[OUR]=Or",
    "[OULD]=Ud",  "^[OU]^L=V",   "[OUP]=up",    "[OU]=W",      "[OY]=Q",
    "[OING]=oIN", "[OI]=Q",      "[OOR]=Or",    "[OOK]=Uk",    "F[OOD]=ud",
    "[OOD]=Ud",   "[OO]=u",      "[O]E=o",      " T[O] =u",    " D[O] =u",
    "[O] =o",     "[O]ST =o",    "[OTHER]=VDR", "M[O]N=V",     "C[O]M=V",
    "[O]=A",      nullptr};

const char* const kP[] = {"[PH]=f", "[PEOP]=pip", "[POW]=pW", "[PUT] =pUt",
                          "[PP]=p", "[P]=p",      nullptr};

const char* const kQ[] = {"[QUAR]=kwOr", "[QU]=kw", "[Q]=k", nullptr};

const char* const kR[] = {" [RE]^#=ri", "[RR]=r", "[R]=r", nullptr};

// A final S is z after a voiced consonant, as in DOGS, and falls through to s in CATS. [S]S
// silences the first S of a pair and leaves the second to be sounded on the next step.
const char* const kS[] = {
    "[SH]=S",      "#[SION]=Z@n", "[SOME]=sVm", "#[SUR]#=ZR", "[SUR]#=SR",
    "#[SU]#=Zu",   "#[SSU]#=Su",  "#[SED] =zd", "#[S]#=z",    "[SAID]=sEd",
    "^[SION]=S@n", "[S]S=",       "&E[S] =z",   ".[S] =z",    "#:.E[S] =z",
    "##[S] =z",    "[SCH]=sk",    "[S]C+=",     "[S]=s",      nullptr};

// The common words that begin with a voiced TH are listed whole, because [TH] alone gives T, as in
// THIN. S[TION] precedes [TION], so QUESTION ends in C@n and NATION in S@n.
const char* const kT[] = {
    " [THE] =D@",    "[TO] =tu",     " [THAT] =Dat", " [THIS] =DIs",
    " [THEY]=De",    " [THERE]=DEr", "[THER]=DR",    "[THEIR]=DEr",
    " [THAN] =Dan",  " [THEM] =DEm", "[THESE] =Diz", " [THEN]=DEn",
    "[THROUGH]=Tru", "[THOSE]=Doz",  "[THOUGH] =Do", " [THUS]=DVs",
    "[TH]=T",        "#:[TED] =tId", "S[TION]=C@n",  "[TION]=S@n",
    "S[TI]#N=C",     "[TI]O=S",      "[TI]A=S",      "[TIEN]=S@n",
    "[TUR]#=CR",     "[TU]A=Cu",     " [TWO]=tu",    "[TT]=t",
    "[T]=t",         nullptr};

// CUT matches a consonant and the word's edge and gives V. With a final E that fails: RULE has R
// before the U and gives u, CUTE has C, which is not in the @ set, and gives yu.
const char* const kU[] = {" [UN]I=yun", " [UN]=Vn", " [UPON]=@pAn", "@[UR]#=Ur",
                          "[UR]#=yUr",  "[UR]=R",   "[U]^ =V",      "[U]^^=V",
                          "[UY]=Y",     " G[U]#=",  "G[U]%=",       "G[U]#=w",
                          "#N[U]=yu",   "@[U]=u",   "[U]=yu",       nullptr};

const char* const kV[] = {"[VIEW]=vyu", "[V]=v", nullptr};

const char* const kW[] = {
    " [WERE]=wR", "[WHERE]=wEr", "[WHAT]=wVt", "[WHOL]=hol", "[WHO]=hu",
    "[WH]=w",     "[WOR]^=wR",   "[WR]=r",     "[W]=w",      nullptr};

const char* const kX[] = {" [X]=z", "[X]=ks", nullptr};

// HAPPY has a vowel before its consonants, so the Y is i; MY has none and gives Y.
const char* const kY[] = {"[YOUNG]=yVN", " [YOU]=yu", " [YES]=yEs", " [Y]=y",
                          "#:^[Y] =i",   "#:^[Y]I=i", " :[Y] =Y",   " :[Y]#=Y",
                          " :[Y]^#=Y",   "[Y]=I",     nullptr};

const char* const kZ[] = {"[ZZ]=z", "[Z]=z", nullptr};

// The slot is the letter minus 'A', so the order here must stay alphabetical.
const char* const* const kByLetter[26] = {kA, kB, kC, kD, kE, kF, kG, kH, kI,
                                          kJ, kK, kL, kM, kN, kO, kP, kQ, kR,
                                          kS, kT, kU, kV, kW, kX, kY, kZ};

const RuleSet kEnglish = {kByLetter};

}  // namespace

// The tables have static storage, so the reference stays valid for the whole run.
const RuleSet& EnglishRules() { return kEnglish; }

}  // namespace speech
}  // namespace morvelin
