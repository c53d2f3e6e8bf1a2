// Defines a single function that takes nothing and returns zero.
int krelo_placeholder_Math() { return 0; }
