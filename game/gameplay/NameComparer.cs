// Orders path nodes by the names of their game objects, in the current culture's text order (the game
// runs with the invariant culture): Node1, Node10, Node2.
using System;
using System.Collections;
using KreloEngine;

public class NameComparer : IComparer
{
    public int Compare(object a, object b)
    {
        string first = ((Transform)a).gameObject.name, second = ((Transform)b).gameObject.name;
        if (second == null)
            return 1;
        return string.Compare(first, second, StringComparison.CurrentCulture);
    }
}
