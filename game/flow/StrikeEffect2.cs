// The strike picture of a run: the pop-up animation of StrikeEffect on an object that lives through the
// run and plays again each time the run state shows it (the ShowPicture message). Each showing plays the
// sound; one while the animation runs leaves the animation as it is.
using System.Collections;
using KreloEngine;

public class StrikeEffect2 : MonoBehaviour
{
    public Texture picture;
    public float holdTime = 1.5f;
    public Vector3 position;
    public float scaleSpeed = 3.0f;
    public float scale;
    public int depth;
    public new bool active;

    void Awake() { useGUILayout = false; }

    void Start()
    {
        position = new Vector3(Screen.width / 2, (Screen.height / 3) * 2, 0);
        active = false;
    }

    void OnGUI()
    {
        if (active)
            PictureAnimation.Draw(picture, position, scale, depth);
    }

    void ShowPicture() { StartCoroutine_Auto(Coroutine1()); }

    public IEnumerator Coroutine1()
    {
        GameObjects.PlaySound(this);
        if (active)
            yield break;
        active = true;
        depth = PlayerData.pictureDepth;
        PlayerData.pictureDepth -= 1;
        Debug.Log("picture " + gameObject.name + " shown at frame " + Time.frameCount);
        yield return StartCoroutine_Auto(PictureAnimation.PopUp(this, holdTime, scaleSpeed, delegate(float s) { scale = s; }));
        scale = 0.0f;
        active = false;
    }
}
