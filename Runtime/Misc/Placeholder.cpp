// Defines a single function that returns 0 and changes no state.
int krelo_placeholder_Misc() { return 0; }
