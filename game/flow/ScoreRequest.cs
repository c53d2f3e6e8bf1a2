// A second, fire-and-forget request form with its own shared text and address: the shared text leads
// the digest input. Nothing in the game sends it.
using System;
using System.Globalization;
using KreloEngine;

public class ScoreRequest
{
    public static string sharedText;
    public static string address;

    static ScoreRequest()
    {
        sharedText = GameTexts.ScoreRequestSharedText;
        address = GameTexts.ScoreRequestAddress;
    }

    public static string Address(int first, int second, float value)
    {
        string valueText = String.Format(CultureInfo.InvariantCulture, GameTexts.ScoreRequestValueFormat, value);
        string digest = HashUtil.Md5Hex(sharedText + first + second + valueText);
        return address + GameTexts.HighScoreTableLeadIn + first + GameTexts.HighScoreScoreLeadIn + second
               + GameTexts.HighScoreValueLeadIn + WWW.EscapeURL(valueText) + GameTexts.HighScoreDigestLeadIn + digest;
    }

    public static void Send(int first, int second, float value) { new WWW(Address(first, second, value)); }
}
