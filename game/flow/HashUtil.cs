// The digest that signs a high-score request: the MD5 digest of a text's UTF-8 bytes, written as 32
// lowercase hexadecimal digits, two per byte.
using System.Security.Cryptography;
using System.Text;

public class HashUtil
{
    public static string Md5Hex(string text)
    {
        byte[] digest;
        using (MD5 md5 = MD5.Create())
            digest = md5.ComputeHash(new UTF8Encoding(false).GetBytes(text));
        char pad = GameTexts.ZeroText[0];
        StringBuilder hex = new StringBuilder(32);
        for (int i = 0; i < digest.Length; i++)
            hex.Append(digest[i].ToString("x").PadLeft(2, pad));
        return hex.ToString().PadLeft(32, pad);
    }
}
