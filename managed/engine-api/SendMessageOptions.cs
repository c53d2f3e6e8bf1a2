// Whether a message must find a receiver; the engine accepts either and stays silent.
namespace KreloEngine
{
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }
}
