// Behaviours of the script-host benchmarks.
using KreloEngine;

public class EmptyUpdate : MonoBehaviour
{
    void Update() { }
}
