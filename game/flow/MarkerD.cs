// A marker placed on objects for scripts to find; it has no fields and does nothing.
using KreloEngine;

public class MarkerD : MonoBehaviour
{
}
