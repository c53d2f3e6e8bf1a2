// The two nearest of a run of candidates, kept as their squared distances and indices (nearest first):
// shared by the activators that keep the two sections or objects nearest to the camera.
public static class NearestPair
{
    // Offers candidate i at squared distance d; a tie keeps the candidate offered first.
    public static void Offer(float[] distances, int[] indices, float d, int i)
    {
        if (d < distances[0])
        {
            distances[1] = distances[0];
            indices[1] = indices[0];
            distances[0] = d;
            indices[0] = i;
        }
        else if (d < distances[1])
        {
            distances[1] = d;
            indices[1] = i;
        }
    }
}
