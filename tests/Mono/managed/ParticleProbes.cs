// Scripts that drive particle systems; each probe returns what it saw, one "key=value" item after another.
using KreloEngine;

public static class ParticleProbes
{
    static string Caught(System.Action action)
    {
        try { action(); return "none"; }
        catch (System.Exception e) { return e.GetType().Name + (e is KreloException ? ":" + e.Message : ""); }
    }

    public static string Emitter(GameObject go)
    {
        ParticleEmitter e = go.particleEmitter;
        string s = "count=" + e.particleCount + " empty=" + e.particles.Length;
        e.particles = e.particles;
        Particle[] ps = new Particle[3];
        for (int i = 0; i < 3; i++)
        {
            ps[i].position = new Vector3(i, 0, 0);
            ps[i].size = 0.5f;
            ps[i].energy = i == 1 ? 0 : 2;
            ps[i].color = new Color(1, 0.5f, 0, 1);
        }
        e.particles = ps;
        Particle[] back = e.particles;
        s += " written=" + back.Length + " order=" + back[0].position.x + "," + back[1].position.x
             + " energy=" + back[1].energy + " size=" + back[1].size;
        e.particles = new Particle[16300];
        s += " capped=" + e.particleCount;
        e.particles = null;
        s += " cleared=" + e.particleCount;
        e.Emit(new Vector3(1, 2, 3), Vector3.zero, 1, 5, new Color(2, 0, 0, 1));
        s += " red=" + e.particles[0].color.r + " y=" + e.particles[0].position.y;
        e.ClearParticles();
        e.minEnergy = 1; e.maxEnergy = 1;
        e.Emit(4);
        e.Emit(-3);
        s += " emitted=" + e.particleCount;
        e.emit = false;
        s += " emit=" + e.emit;
        e.useWorldSpace = false;
        e.localVelocity = new Vector3(0, 7, 0);
        s += " world=" + e.useWorldSpace + " local=" + e.localVelocity.y;
        return s;
    }

    public static string Animator(GameObject go)
    {
        ParticleAnimator a = (ParticleAnimator)go.GetComponent(typeof(ParticleAnimator));
        string s = "keys=" + a.colorAnimation.Length + " alpha0=" + a.colorAnimation[0].a;
        s += " four=" + Caught(() => a.colorAnimation = new Color[4]);
        s += " null=" + Caught(() => a.colorAnimation = null);
        s += " kept=" + a.colorAnimation[2].a;
        Color[] keys = a.colorAnimation;
        keys[2] = new Color(0, 1, 0, 1);
        a.colorAnimation = keys;
        s += " green=" + a.colorAnimation[2].g;
        a.autodestruct = true;
        a.force = new Vector3(0, -9, 0);
        s += " auto=" + a.autodestruct + " force=" + a.force.y;
        return s;
    }

    public static string Renderer(GameObject go)
    {
        ParticleRenderer r = (ParticleRenderer)go.GetComponent(typeof(ParticleRenderer));
        r.particleRenderMode = ParticleRenderMode.StretchBehind;
        r.uvAnimationXTile = 4;
        s_Curve = r.widthCurve;
        string s = "mode=" + (int)r.particleRenderMode + " x=" + r.uvAnimationXTile + " width=" + s_Curve.keys.Length;
        s_Curve.AddKey(0, 1);
        s_Curve.AddKey(1, 2);
        s += " unchanged=" + r.widthCurve.keys.Length;
        r.widthCurve = s_Curve;
        s += " assigned=" + r.widthCurve.keys.Length;
        r.rotationCurve = null;
        s += " rotation=" + r.rotationCurve.keys.Length;
        r.uvTiles = new Rect[] { new Rect(0, 0, 0.5f, 0.5f), new Rect(0.5f, 0, 0.5f, 0.5f) };
        s += " tiles=" + r.uvTiles.Length + " nullTiles=" + Caught(() => r.uvTiles = null) + " kept=" + r.uvTiles.Length;
        // The copies' native curves go with their finalizers.
        s_Curve = null;
        System.GC.Collect();
        System.GC.WaitForPendingFinalizers();
        return s;
    }

    static AnimationCurve s_Curve;
}
