// The script language's runtime library; its array library comes with the script-language issue.
namespace KreloScript.Lang
{
    public sealed class Builtins
    {
        public static string Version() { return "1.0"; }
    }
}
