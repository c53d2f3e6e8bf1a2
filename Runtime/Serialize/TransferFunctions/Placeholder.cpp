// Returns 0 and touches no state, whatever the caller does.
int krelo_placeholder_Transfer() { return 0; }
