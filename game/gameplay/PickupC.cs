// A collectable group: the collectables placed below it are its members; taking every member within the
// shot in which the first was taken pays the bonus.
using KreloEngine;

public class PickupC : ParentDistBase
{
    public Object completeEffect;
    public int bonus;
    public int collectedCount;
    public int memberCount;
    public int shot = -1;

    public void MemberCollected()
    {
        if (memberCount <= 0)
            return;
        collectedCount++;
        int now = PlayerData.shotNumber;
        if (shot == -1)
            shot = now;
        if (collectedCount == memberCount && shot == now)
        {
            PlayerData.AddScore(bonus);
            PlayerData.groupsCompleted++;
            if (completeEffect)
                Instantiate(completeEffect);
            Debug.Log("group of " + memberCount + " completed, bonus " + bonus);
            Destroy(gameObject);
        }
    }
}
