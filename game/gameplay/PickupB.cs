// A collectable: scores its points when the ball takes it and counts towards its group and the course's
// totals. It has no distance switching of its own.
using KreloEngine;

public class PickupB : ObjectBase
{
    public int points = 10;

    void Start() { PlayerData.collectablesPlaced++; }

    void OnTriggerEnter(Collider other)
    {
        if (!Collect(other))
            return;
        PlayerData.AddScore(points);
        Debug.Log("collectable taken, points " + points);
        if (group)
            group.MemberCollected();
        GameObjects.PlaySound(this);
        SpawnEffect();
        PlayerData.collectablesTaken++;
        // Detached, so that the group's completion cannot take it along.
        transform.parent = null;
        Retire();
    }
}
