// How a path pass ends: ONCE stops at the last key; every other value starts again at the first key.
public enum eWrapMode
{
    ONCE = 0,
    LOOP = 1
}
