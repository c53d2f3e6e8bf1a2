// Pieces of a course built at run time for the play checks: the run state, a main camera, the ball with
// its sound objects, a ground slab, pins below a gate, a launcher set; and a wait in game time.
using System.Collections;
using KreloEngine;

public static class PlayFixture
{
    public const int kSphere = 0;
    public const int kCube = 3;

    public static PlayerData RunState()
    {
        GameObject holder = new GameObject("Run State");
        holder.AddComponent(typeof(LevelResults).Name);
        PlayerData run = (PlayerData)holder.AddComponent(typeof(PlayerData).Name);
        run.launchers = new GameObject[0];
        return run;
    }

    public static Camera MainCamera(Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject("Main Camera");
        holder.tag = "MainCamera";
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        holder.AddComponent("Camera");
        return (Camera)holder.GetComponent(typeof(Camera));
    }

    static GameAudio Sound(string name)
    {
        GameObject holder = new GameObject(name);
        holder.AddComponent("AudioSource");
        return (GameAudio)holder.AddComponent(typeof(GameAudio).Name);
    }

    // A ball with its trail, without emitters: what its steering, hiding, shots and power-ups use.
    public static PlimboBall Ball(Vector3 position)
    {
        GameObject ball = GameObject.CreatePrimitive(kSphere);
        ball.name = "Ball";
        ball.transform.position = position;
        ball.AddComponent("Rigidbody");
        ball.AddComponent("TrailRenderer");
        PlimboBall script = (PlimboBall)ball.AddComponent(typeof(PlimboBall).Name);
        script.soundA = Sound("Sound A");
        script.rollSound = Sound("Roll");
        script.soundB = Sound("Sound B");
        script.airSound = Sound("Air");
        script.soundC = Sound("Sound C");
        PlimboBall.instance = script;
        return script;
    }

    public static GameObject Block(Vector3 position, Vector3 scale, int layer)
    {
        GameObject block = GameObject.CreatePrimitive(kCube);
        block.transform.position = position;
        block.transform.localScale = scale;
        block.layer = layer;
        return block;
    }

    // A gate of section with count pins below it, standing on the ground.
    public static TriggerRelay Gate(int section, int count, Vector3 at)
    {
        GameObject gate = new GameObject("Gate " + section);
        gate.transform.position = at;
        TriggerRelay relay = (TriggerRelay)gate.AddComponent(typeof(TriggerRelay).Name);
        relay.section = section;
        for (int i = 0; i < count; i++)
            Pin(i, at + new Vector3(i * 0.6f, 0, 0)).transform.parent = gate.transform;
        return relay;
    }

    public static PlimboPin Pin(int number, Vector3 at)
    {
        GameObject pin = GameObject.CreatePrimitive(kCube);
        pin.name = "Pin " + number;
        pin.transform.position = at;
        pin.transform.localScale = new Vector3(0.3f, 1, 0.3f);
        pin.AddComponent("Rigidbody");
        PlimboPin script = (PlimboPin)pin.AddComponent(typeof(PlimboPin).Name);
        script.number = number;
        return script;
    }

    // A launcher set without a trajectory preview: base, barrel on it, rest pose, camera point and arm.
    public static Cannon Launcher()
    {
        GameObject root = new GameObject("Launcher");
        root.transform.position = new Vector3(0, 1, 0);
        Transform turnBase = new GameObject("Base").transform;
        turnBase.parent = root.transform;
        turnBase.localPosition = Vector3.zero;
        Transform barrel = new GameObject("Barrel").transform;
        barrel.parent = turnBase;
        barrel.localPosition = Vector3.zero;
        barrel.localRotation = Quaternion.Euler(-30, 0, 0);
        Transform rest = new GameObject("Rest").transform;
        rest.rotation = Quaternion.Euler(-20, 0, 0);
        Transform point = new GameObject("Camera Point").transform;
        point.position = new Vector3(0, 3, -5);
        Transform arm = new GameObject("Camera Arm").transform;
        root.AddComponent(typeof(TouchReader).Name);
        Cannon launcher = (Cannon)root.AddComponent(typeof(Cannon).Name);
        launcher.barrel = barrel;
        launcher.turnBase = turnBase;
        launcher.restPose = rest;
        launcher.cameraPoint = point;
        launcher.cameraArm = arm;
        GameObject sound = new GameObject("Launcher Sound");
        sound.AddComponent("AudioSource");
        sound.active = false;
        launcher.loadSoundPrefab = launcher.fireSoundPrefab = sound;
        return launcher;
    }

    // Frames until seconds of game time have passed.
    public static IEnumerator Wait(float seconds)
    {
        float end = Time.time + seconds;
        while (Time.time < end - 1e-4f)
            yield return null;
    }
}
