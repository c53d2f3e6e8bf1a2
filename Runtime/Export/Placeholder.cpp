int krelo_placeholder_Export() { return 0; }
