// A picture that pops up in the middle of the screen, stays, shrinks away and then removes its own game
// object, with its sound when it has one. Time is game time: the animation stands still while paused.
using System.Collections;
using KreloEngine;

public class StrikeEffect : MonoBehaviour
{
    public Texture picture;
    public float holdTime = 1.5f;
    public Vector3 position;
    public float scaleSpeed = 3.0f;
    public float scale;
    public int depth;

    void Awake() { useGUILayout = false; }

    void Start()
    {
        depth = PlayerData.pictureDepth;
        PlayerData.pictureDepth -= 1;
        position = new Vector3(Screen.width / 2, (Screen.height / 3) * 2, 0);
        StartCoroutine_Auto(Coroutine1());
        GameObjects.PlaySound(this);
    }

    void OnGUI() { PictureAnimation.Draw(picture, position, scale, depth); }

    public IEnumerator Coroutine1()
    {
        yield return StartCoroutine_Auto(PictureAnimation.PopUp(this, holdTime, scaleSpeed, delegate(float s) { scale = s; }));
        Destroy(gameObject);
    }
}
