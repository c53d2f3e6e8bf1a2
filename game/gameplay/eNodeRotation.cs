// Where a path key's rotation comes from: the node's own rotation, or looking toward the next node.
// Any other value adds no keys.
public enum eNodeRotation
{
    FROM_NODE = 0,
    ALONG_PATH = 1
}
