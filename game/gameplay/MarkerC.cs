// Marks the objects that carry it in scene data; it has no fields and does nothing.
using KreloEngine;

public class MarkerC : MonoBehaviour
{
    void Main() { }
}
