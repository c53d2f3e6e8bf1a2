// The game formats and compares its texts the same way on every machine: its scripts run with the
// invariant culture, whatever the environment's locale says.
using System.Globalization;
using System.Threading;

public static class GameCulture
{
    public static void Use()
    {
        if (Thread.CurrentThread.CurrentCulture != CultureInfo.InvariantCulture)
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
        if (Thread.CurrentThread.CurrentUICulture != CultureInfo.InvariantCulture)
            Thread.CurrentThread.CurrentUICulture = CultureInfo.InvariantCulture;
    }
}
