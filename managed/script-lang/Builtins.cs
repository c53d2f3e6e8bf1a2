// The script language's runtime helpers: the version text and the join of values into one text.
using System.Collections;
using System.Text;

namespace KreloScript.Lang
{
    public sealed class Builtins
    {
        public static string Version() { return "1.0"; }

        // The values' texts (null gives the empty text) separated by separator.
        public static string join(IEnumerable values, string separator)
        {
            StringBuilder text = new StringBuilder();
            bool first = true;
            foreach (object value in values)
            {
                if (!first)
                    text.Append(separator);
                first = false;
                if (value != null)
                    text.Append(value.ToString());
            }
            return text.ToString();
        }
    }
}
