// The classes of the engine's built-in script assets; their members come with their subsystems.
namespace KreloEngine
{
    public sealed class Terrain : MonoBehaviour { }
    public sealed class ViewArea : MonoBehaviour { }
    public sealed class BoundingVolumeArea : MonoBehaviour { }
}
