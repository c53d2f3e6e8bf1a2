// A lens flare asset: scripts pass it between lights and flare components.
namespace KreloEngine
{
    public sealed class Flare : Object
    {
    }
}
