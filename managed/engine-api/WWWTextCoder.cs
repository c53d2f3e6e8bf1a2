// Escaping of text for URLs: spaces become '+', printable ASCII outside the forbidden list stays, every
// other byte of the text's encoding becomes '%' and two hexadecimal digits.
#pragma warning disable 414
using System;
using System.IO;
using System.Text;

namespace KreloEngine
{
    internal static class WWWTextCoder
    {
        private static byte[] ucHexChars;
        private static byte[] lcHexChars;
        private static byte urlEscapeChar;
        private static byte urlSpace;
        private static byte[] urlForbidden;
        private static byte qpEscapeChar;
        private static byte qpSpace;
        private static byte[] qpForbidden;

        static WWWTextCoder()
        {
            ucHexChars = Encoding.ASCII.GetBytes("0123456789ABCDEF");
            lcHexChars = Encoding.ASCII.GetBytes("0123456789abcdef");
            urlEscapeChar = (byte)'%';
            urlSpace = (byte)'+';
            urlForbidden = Encoding.ASCII.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
            qpEscapeChar = (byte)'=';
            qpSpace = (byte)'_';
            qpForbidden = Encoding.ASCII.GetBytes("&;=?\"'%+_");
        }

        private static byte[] ByteToHexDigits(byte b, byte[] hexChars)
        {
            return new byte[] { hexChars[b >> 4], hexChars[b & 15] };
        }

        public static string EscapeText(string toEscape, Encoding e)
        {
            byte[] escaped = EscapeBytes(e.GetBytes(toEscape), urlEscapeChar, urlSpace, urlForbidden, false);
            return Encoding.ASCII.GetString(escaped);
        }

        private static byte[] EscapeBytes(byte[] input, byte escapeChar, byte space, byte[] forbidden, bool uppercase)
        {
            using (MemoryStream output = new MemoryStream(input.Length * 2))
            {
                foreach (byte b in input)
                {
                    if (b == 32)
                        output.WriteByte(space);
                    else if (b >= 33 && b <= 126 && Array.IndexOf(forbidden, b) < 0)
                        output.WriteByte(b);
                    else
                    {
                        output.WriteByte(escapeChar);
                        output.Write(ByteToHexDigits(b, uppercase ? ucHexChars : lcHexChars), 0, 2);
                    }
                }
                return output.ToArray();
            }
        }
    }
}
