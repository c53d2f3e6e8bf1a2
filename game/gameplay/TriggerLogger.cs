// The demo's catch zone: logs each collider that enters or leaves its trigger volume.
using KreloEngine;

public class TriggerLogger : MonoBehaviour
{
    void OnTriggerEnter(Collider other) { Debug.Log(name + ": " + other.gameObject.name + " entered"); }

    void OnTriggerExit(Collider other) { Debug.Log(name + ": " + other.gameObject.name + " left"); }
}
