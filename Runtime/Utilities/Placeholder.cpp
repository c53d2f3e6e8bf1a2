// Defines one function that returns 0 and touches no state.
int krelo_placeholder_Utilities() { return 0; }
