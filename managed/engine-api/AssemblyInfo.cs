// Assembly-wide attributes of the engine API: the test scripts reach the internal calls that have no
// managed caller in the player.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("TestScripts")]
// The headless checks of the managed GUI reach its layout groups and grid geometry.
[assembly: InternalsVisibleTo("KreloGameTests")]
