// Script-side checks of the line, trail and lens-flare bindings; each returns what it saw.
using System;
using KreloEngine;

public static class EffectsProbes
{
    public static string Line(LineRenderer line)
    {
        line.SetVertexCount(3);
        line.SetPosition(2, new Vector3(1, 2, 3));
        line.SetPosition(5, new Vector3(9, 9, 9));
        Color red = new Color(); red.r = 1; red.a = 1;
        Color clear = new Color(); clear.b = 2; clear.a = 0;
        line.SetColors(red, clear);
        line.SetWidth(0.5f, 0.25f);
        line.useWorldSpace = false;
        return "world " + line.useWorldSpace;
    }

    public static string Trail(TrailRenderer trail)
    {
        trail.time = 2.5f;
        trail.startWidth = 0.75f;
        trail.endWidth = 0.125f;
        trail.autodestruct = true;
        return string.Format("{0} {1} {2} {3}", trail.time, trail.startWidth, trail.endWidth, trail.autodestruct);
    }

    public static string LensFlare(LensFlare flare)
    {
        Flare asset = flare.flare;
        flare.flare = null;
        bool cleared = flare.flare == null;
        flare.flare = asset;
        flare.brightness = 0.5f;
        Color c = new Color(); c.g = 0.5f; c.a = 1;
        flare.color = c;
        return string.Format("{0} {1} {2} {3}", cleared, flare.flare == asset, flare.brightness, flare.color.g);
    }
}
