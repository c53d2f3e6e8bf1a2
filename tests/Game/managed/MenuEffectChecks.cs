// The main menu's GUI effects and course carousel, frame by frame at the headless 60 frames a second:
// fades counted in GUI passes, Begin and End leaving the GUI state as found, truncated positions and
// slides; the carousel's set-up heights, turns and waves, and a carousel of one item whose wave ends.
using System.Collections;
using KreloEngine;

public class MenuEffectChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("menueffects");
    GUIEffects fading = new GUIEffects();
    GUIEffects quick = new GUIEffects();
    GUIEffects undrawn = new GUIEffects();
    GUIEffects sliding = new GUIEffects();
    int fadingPasses = -1, quickPasses = -1, passes;
    Carousel ten, one;
    int frame;

    Carousel MakeCarousel(string name, int count)
    {
        GameObject holder = new GameObject(name);
        GameObject ring = new GameObject(name + " ring");
        ring.transform.position = new Vector3(0, 0.25f, 0);
        GameObject raised = new GameObject(name + " raised");
        raised.transform.position = new Vector3(0, 2, 0);
        Carousel carousel = (Carousel)holder.AddComponent(typeof(Carousel).Name);
        carousel.items = new GameObject[count];
        for (int i = 0; i < count; i++)
        {
            carousel.items[i] = new GameObject(name + " item " + i);
            carousel.items[i].transform.position = new Vector3(i, 1, 2 * i);
        }
        carousel.ringLevel = ring.transform;
        carousel.raisedLevel = raised.transform;
        return carousel;
    }

    void Start()
    {
        check.Equal("truncated 12.9", 12, GUIEffects.Truncate(12.9f));
        check.Equal("truncated -0.5", 0, GUIEffects.Truncate(-0.5f));
        check.Equal("wrap below -360", -10.0f, Carousel.WrapAngle(-370));
        check.Equal("wrap -360 stays", -360.0f, Carousel.WrapAngle(-360));
        check.Equal("wrap 360 stays", 360.0f, Carousel.WrapAngle(360));
        check.Equal("wrap above 360", 30.0f, Carousel.WrapAngle(390));
        quick.FadeIn(2);
        undrawn.alpha = 1;
        undrawn.FadeOut(2);
        sliding.SetPosition(10, 20);
        ten = MakeCarousel("ten", 10);
        one = MakeCarousel("one", 1);
    }

    void OnGUI()
    {
        if (Event.current.type != EventType.Repaint)
            return;
        passes++;
        // Begin and End around other calls leave the colour's alpha and the depth as they were.
        Color c = GUI.color;
        c.a = 0.7f;
        GUI.color = c;
        GUI.depth = 5;
        fading.Begin();
        quick.Begin();
        quick.End();
        fading.End();
        if (passes == 1)
        {
            check.Equal("alpha restored", 0.7f, GUI.color.a);
            check.Equal("depth restored", 5, GUI.depth);
        }
        if (fading.alpha == 1 && fadingPasses < 0)
            fadingPasses = passes;
        if (quick.alpha == 1 && quickPasses < 0)
            quickPasses = passes;
    }

    void Update()
    {
        frame++;
        if (frame == 2)
        {
            // The carousels are set up: every item at ring height, x and z kept, home stored.
            check.Equal("ten at ring height", new Vector3(3, 0.25f, 6), ten.items[3].transform.position);
            check.Equal("ten home", new Vector3(3, 1, 6), ten.homePositions[3]);
            check.Equal("ten ready", true, ten.ready);
            // A turn, and a second one during it.
            check.Equal("turn starts", true, ten.TurnTo(1));
            check.Equal("turn during a turn", false, ten.TurnTo(2));
            StartCoroutine_Auto(sliding.SlideTo(110, 70, 2));
            check.Equal("slide's first frame at the start", new Vector2(10, 20), new Vector2(sliding.x, sliding.y));
            one.StartCoroutine_Auto(one.BringAllHome(0));
        }
        if (frame == 20)
            check.Equal("slide halfway", true, sliding.x > 30 && sliding.x < 90);
        if (frame == 40)
        {
            // 0.5 s of slide at speed 2 ends exactly at the target; the one item's wave has ended.
            check.Equal("slide ends at its target", new Vector2(110, 70), new Vector2(sliding.x, sliding.y));
            check.Near("turned to course 2", 36.0f, ten.transform.rotation.eulerAngles.y, 0.01f);
            check.Equal("turn over", false, ten.turning);
            ten.StartCoroutine_Auto(ten.BringAllHome(0));
            check.Equal("wave not ready", false, ten.ready);
        }
        if (frame == 100)
        {
            // The one item home; its wave to the ring leaves it there and ends after its wait.
            check.Equal("one item home", 1.0f, one.items[0].transform.position.y);
            check.Equal("one item ready", true, one.ready);
            one.StartCoroutine_Auto(one.SendOthersToRing(0));
            check.Equal("one-item wave not ready at once", false, one.ready);
        }
        if (frame == 130)
        {
            check.Equal("one-item wave ready", true, one.ready);
            check.Equal("kept item stays home", 1.0f, one.items[0].transform.position.y);
        }
        if (frame == 200)
        {
            // Ten items home: ten waits of 0.06 s, then the last item's 1.1 s rise.
            check.Equal("wave ready", true, ten.ready);
            check.Equal("item home", 1.0f, ten.items[9].transform.position.y);
            check.Equal("bring home turns back", 0.0f, ten.transform.rotation.eulerAngles.y);
            // Opacity 1 after 2 s of passes at 0.5 a second, after 0.5 s at 2; undrawn stays.
            check.True("fade at 0.5 takes 2 s", fadingPasses >= 118 && fadingPasses <= 121, "passes " + fadingPasses);
            check.True("fade at 2 takes 0.5 s", quickPasses >= 28 && quickPasses <= 31, "passes " + quickPasses);
            check.Equal("undrawn fade stays", 1.0f, undrawn.alpha);
            check.Done();
        }
    }
}
