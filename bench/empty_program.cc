// The floor of a program's start: does nothing. Built static.
int main() { return 0; }
