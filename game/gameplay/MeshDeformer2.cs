// Drapes its own mesh instance at a height above the ground once when it starts; the object stays put.
using KreloEngine;

public class MeshDeformer2 : MonoBehaviour
{
    public Vector3 offset;

    void Start() { MeshDeformer.Drape(transform, offset.y); }
}
