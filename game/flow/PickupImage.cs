// The picture of a held power-up: it grows at the pickup's place on the screen, flies to the top left
// corner, shows the power-up's name beside it and a release button over it, and shrinks away when the
// run state hides it (the HidePicture message: the power-up was used or replaced).
using System.Collections;
using KreloEngine;

public class PickupImage : MonoBehaviour
{
    public Texture picture;
    public GUISkin buttonSkin;
    public GUISkin savedSkin;
    public Vector3 position;
    public Vector3 startPosition;
    public int kind;
    public Vector3 targetPosition;
    public float growSpeed = 2.0f;
    public float scale;
    public float moveSpeed = 2.0f;
    public bool arrived;

    // The release button, the same rectangle as the launcher's fire button.
    public static readonly Rect kReleaseRect = new Rect(8, 4, 80, 50);

    void Awake() { useGUILayout = false; }

    void Start()
    {
        // 1. From the pickup's screen point, 2. to the corner; 3. the previous picture goes; 4. it appears.
        position = startPosition = Camera.main.WorldToScreenPoint(transform.position);
        targetPosition = new Vector3(picture.width, picture.height - 4, 0);
        PlayerData.SetPickupImage(this);
        StartCoroutine_Auto(Coroutine2());
    }

    void OnGUI()
    {
        PlimboBall ball = PlimboBall.instance;
        if (!picture || (ball && ball.inLauncher))
            return;
        float w = picture.width * scale, h = picture.height * scale;
        // 1. The release button, once the picture sits in the corner.
        if (arrived && PlayerData.pickupMode != 0)
        {
            savedSkin = GUI.skin;
            GUI.skin = buttonSkin;
            GUI.Button(kReleaseRect, "");
            if (TouchArea.IsTouched(kReleaseRect) && ball)
                ball.UsePowerUp();
            GUI.skin = savedSkin;
        }
        // 2. The picture; 3. its name beside it.
        GUI.DrawTexture(new Rect(position.x - w + 12, position.y - h + 12, w, h), picture, ScaleMode.ScaleToFit);
        string name = GameMenuTexts.PickupName(kind);
        if (arrived && name != null)
            GuiText.Label(new Rect(position.x + 17, position.y - h / 2 - 7, 200, 50), name, GUI.skin.label);
    }

    void HidePicture() { StartCoroutine_Auto(Coroutine1()); }

    // Shrinks away, then removes its own game object.
    public IEnumerator Coroutine1()
    {
        arrived = false;
        yield return StartCoroutine_Auto(PictureAnimation.Grow(1.0f, 0.0f, growSpeed, delegate(float s) { scale = s; }));
        Destroy(gameObject);
    }

    // Grows, then flies to the corner.
    public IEnumerator Coroutine2()
    {
        yield return StartCoroutine_Auto(PictureAnimation.Grow(0.0f, 1.0f, growSpeed, delegate(float s) { scale = s; }));
        scale = 1.0f;
        float t = 0.0f;
        while (t < 1.0f)
        {
            position = Vector3.Slerp(startPosition, targetPosition, t);
            yield return null;
            t += Time.deltaTime * moveSpeed;
        }
        position = targetPosition;
        arrived = true;
    }
}
