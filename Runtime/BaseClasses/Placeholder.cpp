// Returns 0; it takes no argument and touches no state.
int krelo_placeholder_BaseClasses() { return 0; }
