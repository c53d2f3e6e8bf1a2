// Distance switching: the objects below a ParentDistBase come on within the camera distance and go off
// beyond it, once per change of side, their animations stopped before they go off and started after they
// come on; a released object keeps its state.
using System.Collections;
using KreloEngine;

public class DistanceChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("distance");

    void Start() { StartCoroutine_Auto(Run()); }

    static GameObject Child(string name, GameObject parent)
    {
        GameObject child = new GameObject(name);
        child.transform.parent = parent.transform;
        return child;
    }

    IEnumerator Run()
    {
        // Scenery at the origin with the camera 10 away, inside the 20 limit; checked every half second.
        Camera view = PlayFixture.MainCamera(new Vector3(0, 0, -10), Quaternion.identity);
        GameObject root = new GameObject("Scenery");
        GameObject animated = Child("Animated", root);
        animated.AddComponent("Animation");
        animated.animation.enabled = false;
        GameObject plain = Child("Plain", root);
        GameObject below = Child("Below", plain);
        GameObject released = Child("Released", root);
        ParentDistBase switcher = (ParentDistBase)root.AddComponent(typeof(ParentDistBase).Name);
        switcher.activeDistance = 20;
        switcher.checkInterval = 0.5f;
        yield return null;
        yield return null;
        check.Equal("the descendants are listed", 4, switcher.children.Length);
        check.Equal("on at the first pass", 1, switcher.state);
        check.Equal("an object below a child comes on", true, below.active);
        check.Equal("an animation starts with its object", true, animated.animation.enabled);

        // The same side at the next check switches nothing: an object switched off by hand stays off.
        plain.active = false;
        yield return new WaitForSeconds(0.6f);
        check.Equal("no switch without a change of side", false, plain.active);
        plain.active = true;

        // Beyond the limit: off, the animation stopped first; the released object stays on.
        switcher.Release(released);
        animated.animation.enabled = true;
        view.transform.position = new Vector3(0, 0, -30);
        yield return new WaitForSeconds(0.6f);
        check.Equal("off beyond the distance", -1, switcher.state);
        check.Equal("a child goes off", false, animated.active);
        check.Equal("an object below a child goes off", false, below.active);
        check.Equal("an animation stops before its object goes off", false, animated.animation.enabled);
        check.Equal("a released object keeps its state", true, released.active);

        // Back within the limit.
        view.transform.position = new Vector3(0, 0, -10);
        yield return new WaitForSeconds(0.6f);
        check.Equal("on again", true, animated.active);
        check.Equal("the animation runs again", true, animated.animation.enabled);
        check.Done();
    }
}
