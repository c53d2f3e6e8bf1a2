// Returns a constant 0 and reads or changes no state.
int krelo_placeholder_Input() { return 0; }
