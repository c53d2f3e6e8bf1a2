// A headless run's clock is the same every run, and so are its scripts' random numbers: the generator
// starts from a fixed seed, and a seed set again gives the same numbers again.
using KreloEngine;

public class RandomChecks : MonoBehaviour
{
    void Start()
    {
        GameCheck check = new GameCheck("random");
        check.Equal("headless seed", 0, Random.seed);
        float first = Random.value;
        float second = Random.Range(0.5f, 1.0f);
        Random.seed = 0;
        check.Equal("first draw again", first, Random.value);
        check.Equal("second draw again", second, Random.Range(0.5f, 1.0f));
        check.Done();
    }
}
