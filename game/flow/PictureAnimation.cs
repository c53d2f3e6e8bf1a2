// What the on-screen pictures share: a picture drawn centred on a point at a size factor, and the grow,
// hold and shrink of the strike pictures, counted in game time.
using System;
using System.Collections;
using KreloEngine;

public static class PictureAnimation
{
    // Draws picture scaled to fit in the rectangle of its size times scale centred on position.
    public static void Draw(Texture picture, Vector3 position, float scale, int depth)
    {
        if (!picture)
            return;
        GUI.depth = depth;
        float w = picture.width * scale, h = picture.height * scale;
        GUI.DrawTexture(new Rect(position.x - w / 2, position.y - h / 2, w, h), picture, ScaleMode.ScaleToFit);
    }

    // Lerps the size factor from one end to the other, a step a frame, in 1 / speed seconds.
    public static IEnumerator Grow(float from, float to, float speed, Action<float> setScale)
    {
        float t = 0.0f;
        while (t < 1.0f)
        {
            setScale(Mathf.Lerp(from, to, t));
            yield return null;
            t += Time.deltaTime * speed;
        }
    }

    // Grows to full size, holds, and shrinks away.
    public static IEnumerator PopUp(MonoBehaviour owner, float holdTime, float speed, Action<float> setScale)
    {
        yield return owner.StartCoroutine_Auto(Grow(0.0f, 1.0f, speed, setScale));
        setScale(1.0f);
        yield return new WaitForSeconds(holdTime);
        yield return owner.StartCoroutine_Auto(Grow(1.0f, 0.0f, speed, setScale));
    }
}
