// Keeps a GUITexture fully opaque, whatever else changes its colour.
using KreloEngine;

public class GuiTextureFade : MonoBehaviour
{
    public GUITexture target;
    public GUITexture lastTarget;

    void Update()
    {
        Color c = target.color;
        c.a = 1.0f;
        target.color = c;
        lastTarget = target;
    }
}
