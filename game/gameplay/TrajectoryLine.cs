// The launcher's preview of the ball's flight: a ballistic path stepped from the launch speed and the
// physics gravity, drawn with a line whose colours fade in and out, and a marker where the path first
// meets the ground. After fading out the line removes its game object.
using KreloEngine;

public class TrajectoryLine : MonoBehaviour
{
    public LineRenderer line;
    public Cannon launcher;
    public Transform marker;
    public Vector3[] points;
    public int pointCount = 20;
    public float stepLength = 1.0f;
    public bool visible = true;
    public bool detectHits = true;
    public Color startColor;
    public Color endColor;
    public float fadeTime = 1.0f;
    public float fadeDuration = 0.4f;
    public Color startColorClear;
    public Color endColorClear;
    public new bool active;
    public bool running;

    // The marker shows only where the path meets the ground further than this from the start.
    const float kMarkerMinDistanceSq = 49.0f;

    void Start()
    {
        points = new Vector3[pointCount];
        startColorClear = new Color(startColor.r, startColor.g, startColor.b, 0.0f);
        endColorClear = new Color(endColor.r, endColor.g, endColor.b, 0.0f);
        line.SetColors(startColorClear, endColorClear);
        MarkerShown(false);
    }

    // The marker's renderer, found again only for another marker or once it is gone (the path shows or
    // hides the marker several times a frame).
    Transform rendererOf;
    Renderer markerRenderer;

    void MarkerShown(bool on)
    {
        if ((object)rendererOf != (object)marker || !markerRenderer)
        {
            markerRenderer = GameObjects.RendererOf(marker);
            rendererOf = marker;
        }
        if (markerRenderer)
            markerRenderer.enabled = on;
    }

    void Update()
    {
        MarkerShown(false);
        SetVisible(visible);
        if (running)
            Compute();
    }

    public void SetActive(bool on)
    {
        if (on)
            running = true;
        active = on;
        fadeTime = 0.0f;
    }

    public void SetVisible(bool on)
    {
        visible = on;
        line.enabled = on;
    }

    // Steps the path from start along forward at speed under gravity into points: each step covers one
    // step length. Returns whether it met the ground, with the marker's place and the last step's end.
    public bool StepPath(Vector3 start, Vector3 velocity, Vector3 gravity, out Vector3 markerAt)
    {
        points[0] = start;
        Vector3 v = velocity;
        float dt = 0.0f;
        bool hit = false;
        markerAt = Vector3.zero;
        for (int i = 1; i < pointCount; i++)
        {
            float s = v.magnitude;
            dt = s == 0.0f ? 0.0f : stepLength / s;
            v = v + gravity * dt;
            if (detectHits && !hit && Physics.Raycast(points[i - 1], v, stepLength, RaycastUtil.kGroundLayerMask))
            {
                markerAt = points[i - 1] + v * dt;
                hit = true;
            }
            points[i] = points[i - 1] + v * dt;
        }
        if (!hit)
            markerAt = points[pointCount / 4 * 3] + v * dt;
        return hit;
    }

    public void Compute()
    {
        // 1.-3. The path and the marker.
        MarkerShown(false);
        Vector3 markerAt;
        bool hit = StepPath(transform.position, transform.forward * launcher.launchSpeed, Physics.gravity, out markerAt);
        marker.position = markerAt;
        if (hit)
        {
            marker.rotation = Quaternion.LookRotation(markerAt - Camera.main.transform.position);
            if ((points[0] - markerAt).sqrMagnitude > kMarkerMinDistanceSq && detectHits && active)
                MarkerShown(true);
        }
        // 4. The fade in or out.
        if (!(fadeTime > fadeDuration))
        {
            float a = fadeTime / fadeDuration;
            Color start = active ? Vector4.Lerp(startColorClear, startColor, a) : Vector4.Lerp(startColor, startColorClear, a);
            Color end = active ? Vector4.Lerp(endColorClear, endColor, a) : Vector4.Lerp(endColor, endColorClear, a);
            line.SetColors(start, end);
            fadeTime += Time.deltaTime;
            if (!(fadeTime < fadeDuration) && !active)
            {
                SetVisible(false);
                running = false;
                Destroy(gameObject);
            }
        }
        // 5. The line through the points.
        line.SetVertexCount(pointCount);
        for (int i = 0; i < pointCount; i++)
            line.SetPosition(i, points[i]);
    }
}
