// Ends the current shot when the ball enters it: the camera holds, the ball falls silent, the camera is
// told, and the run state prepares the next shot.
using System.Collections;
using KreloEngine;

public class MessageTrigger : MonoBehaviour
{
    IEnumerator OnTriggerEnter(Collider other)
    {
        if (!GameObjects.IsBall(other))
            yield break;
        SmoothFollow.instance.hold = true;
        PlimboBall.instance.SetSoundFlag(true);
        yield return new WaitForSeconds(0.5f);
        Camera.main.SendMessage(GameTexts.MessageShotEnded, null, SendMessageOptions.DontRequireReceiver);
        yield return new WaitForSeconds(1.0f);
        PlayerData.shotOver = true;
        Debug.Log("shot " + (PlayerData.shotNumber + 1) + " over, score " + PlayerData.score);
    }
}
