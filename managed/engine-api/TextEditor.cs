// The editing state of one text field or text area: cursor and selection, every movement, selection
// and edit, and the key bindings that turn a key-down event into one of them. Stored per control ID,
// so cursor and selection survive from event to event. Every index stays inside 0 .. text length.
//
// Sections (each marked "[SECTION] name" below):
//   Operations and state
//   Edits
//   Character classes and word boundaries
//   Pixel positions through the style
//   Movements
//   Selections
//   Key bindings
using System;
using System.Collections;
using System.Globalization;

namespace KreloEngine
{
    public class TextEditor : IKeyboardFocusable
    {
        // [SECTION] Operations and state

        public enum CharacterType { Word = 0, Symbol = 1, WhiteSpace = 3 }

        public enum TextEditOp
        {
            MoveLeft = 0, MoveRight = 1, MoveUp = 2, MoveDown = 3, MoveLineStart = 4, MoveLineEnd = 5, MoveTextStart = 6, MoveTextEnd = 7,
            MoveGraphicalLineStart = 10, MoveGraphicalLineEnd = 11, MoveWordLeft = 12, MoveWordRight = 13, MoveParagraphForward = 14,
            MoveParagraphBackward = 15, MoveToStartOfNextWord = 16, MoveToStartOfPreviousWord = 17, SelectLeft = 18, SelectRight = 19,
            SelectUp = 20, SelectDown = 21, SelectTextStart = 22, SelectTextEnd = 23, ExpandSelectGraphicalLineStart = 26,
            ExpandSelectGraphicalLineEnd = 27, SelectGraphicalLineStart = 28, SelectGraphicalLineEnd = 29, SelectWordLeft = 30,
            SelectWordRight = 31, SelectToStartOfPreviousWord = 32, SelectToStartOfNextWord = 33, SelectParagraphBackward = 34,
            SelectParagraphForward = 35, Delete = 36, Backspace = 37, Cut = 39, Copy = 40, Paste = 41, SelectAll = 42, SelectNone = 43
        }

        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        internal string savedText;
        public int cursorIndex;
        public int selectIndex;
        public int controlID;
        public Rect position;
        public bool multiline;
        internal bool hasGraphicalCursorPos;
        internal Vector2 graphicalCursorPos;
        internal int savedCursorIndex;
        internal int savedSelectIndex;

        private static Hashtable s_KeyActions;
        private const float kLineEndReach = 5000;

        private string text { get { return content.text ?? ""; } set { content.text = value; } }
        private int length { get { return text.Length; } }

        public bool hasSelection { get { return cursorIndex != selectIndex; } }

        public void OnFocus()
        {
            if (multiline)
                cursorIndex = selectIndex = 0;
            else
                SelectAll();
        }

        public void OnLostFocus() { }

        public void SaveBackup()
        {
            savedText = text;
            savedCursorIndex = cursorIndex;
            savedSelectIndex = selectIndex;
        }

        public void ClampPos()
        {
            cursorIndex = Clamp(cursorIndex);
            selectIndex = Clamp(selectIndex);
        }

        private int Clamp(int index) { return index < 0 ? 0 : index > length ? length : index; }
        private int Min { get { return Math.Min(cursorIndex, selectIndex); } }
        private int Max { get { return Math.Max(cursorIndex, selectIndex); } }
        private void Both(int index) { cursorIndex = selectIndex = index; }
        private void Forget() { hasGraphicalCursorPos = false; }

        // [SECTION] Edits

        public bool DeleteSelection()
        {
            int len = length;
            if (cursorIndex > len) cursorIndex = len;
            if (selectIndex > len) selectIndex = len;
            if (cursorIndex == selectIndex)
                return false;
            text = text.Remove(Min, Max - Min);
            Both(Min);
            Forget();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            text = text.Insert(cursorIndex, replace);
            Both(cursorIndex + replace.Length);
            Forget();
        }

        public void Insert(char c) { ReplaceSelection(c.ToString()); }

        public bool Delete()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex < length)
            {
                text = text.Remove(cursorIndex, 1);
                return true;
            }
            return false;
        }

        public bool Backspace()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex > 0)
            {
                text = text.Remove(cursorIndex - 1, 1);
                Both(cursorIndex - 1);
                Forget();
                return true;
            }
            return false;
        }

        public void Copy()
        {
            if (hasSelection)
                GUIUtility.systemCopyBuffer = text.Substring(Min, Max - Min);
        }

        public bool Cut()
        {
            Copy();
            return DeleteSelection();
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        // [SECTION] Character classes and word boundaries

        public static bool IsWordChar(char c)
        {
            if (c == '\'')
                return true;
            switch (char.GetUnicodeCategory(c))
            {
                case UnicodeCategory.UppercaseLetter:
                case UnicodeCategory.LowercaseLetter:
                case UnicodeCategory.TitlecaseLetter:
                case UnicodeCategory.ModifierLetter:
                case UnicodeCategory.OtherLetter:
                case UnicodeCategory.DecimalDigitNumber:
                    return true;
                default:
                    return false;
            }
        }

        private static bool IsWhiteSpace(char c)
        {
            if ((c >= '\t' && c <= '\r') || c == '\u0085')
                return true;
            UnicodeCategory category = char.GetUnicodeCategory(c);
            return category == UnicodeCategory.SpaceSeparator || category == UnicodeCategory.LineSeparator ||
                   category == UnicodeCategory.ParagraphSeparator;
        }

        public static CharacterType ClassifyChar(char c)
        {
            if (IsWhiteSpace(c))
                return CharacterType.WhiteSpace;
            return IsWordChar(c) ? CharacterType.Word : CharacterType.Symbol;
        }

        public int FindEndOfNextWord(int p)
        {
            string t = text;
            while (p < t.Length && !IsWordChar(t[p]))
                p++;
            while (p < t.Length && IsWordChar(t[p]))
                p++;
            return p;
        }

        public int FindStartOfPrevWord(int p)
        {
            if (p <= 0)
                return 0;
            string t = text;
            int n = p - 1;
            while (n > 0 && !IsWordChar(t[n]))
                n--;
            while (n >= 0 && IsWordChar(t[n]))
                n--;
            return n + 1;
        }

        public int FindNextWordBoundary(int p)
        {
            string t = text;
            if (p >= t.Length)
                return t.Length;
            char c = t[p];
            CharacterType type = ClassifyChar(c);
            int i = p + 1;
            if (type == CharacterType.WhiteSpace)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
                i = p;
            }
            else
            {
                while (i < t.Length && ClassifyChar(t[i]) == type)
                    i++;
            }
            if (i < t.Length && t[i] == ' ')
            {
                while (i < t.Length && IsWhiteSpace(t[i]))
                    i++;
            }
            return i;
        }

        public int FindPrevWordBoundary(int p)
        {
            if (p <= 0)
                return 0;
            string t = text;
            p = Math.Min(p, t.Length) - 1;
            while (p > 0 && t[p] == ' ')
                p--;
            CharacterType type = ClassifyChar(t[p]);
            if (type != CharacterType.WhiteSpace)
                while (p > 0 && ClassifyChar(t[p - 1]) == type)
                    p--;
            return p;
        }

        public int FindEndOfClassification(int p, int dir)
        {
            string t = text;
            if (t.Length == 0)
                return 0;
            if (p >= t.Length)
                p = t.Length - 1;
            if (p < 0)
                p = 0;
            CharacterType type = ClassifyChar(t[p]);
            do
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= t.Length)
                    return t.Length;
            } while (ClassifyChar(t[p]) == type);
            return dir == 1 ? p : p + 1;
        }

        // [SECTION] Pixel positions through the style

        private void UpdateGraphicalCursorPos()
        {
            if (hasGraphicalCursorPos)
                return;
            graphicalCursorPos = style.GetCursorPixelPosition(position, content, cursorIndex);
            hasGraphicalCursorPos = true;
        }

        private int IndexAt(Vector2 point) { return Clamp(style.GetCursorStringIndex(position, content, point)); }

        public int GetGraphicalLineStart(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x = 0;
            return IndexAt(point);
        }

        public int GetGraphicalLineEnd(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x += kLineEndReach;
            return IndexAt(point);
        }

        private int NextLineFeed(int from)
        {
            int found = from < length ? text.IndexOf('\n', from) : -1;
            return found < 0 ? length : found;
        }

        private int PreviousLineFeed(int atOrBefore)
        {
            if (atOrBefore < 0 || length == 0)
                return -1;
            return text.LastIndexOf('\n', Math.Min(atOrBefore, length - 1));
        }

        // [SECTION] Movements

        public void MoveLeft()
        {
            Both(hasSelection ? Min : Math.Max(cursorIndex - 1, 0));
            Forget();
        }

        public void MoveRight()
        {
            Forget();
            if (hasSelection)
                Both(Max);
            else
                Both(Clamp(cursorIndex + 1));
        }

        public void MoveUp()
        {
            Both(Max);
            UpdateGraphicalCursorPos();
            graphicalCursorPos.y -= style.lineHeight;
            Both(IndexAt(graphicalCursorPos));
            if (cursorIndex <= 0)
                Forget();
        }

        public void MoveDown()
        {
            Both(Min);
            UpdateGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight;
            Both(IndexAt(graphicalCursorPos));
            if (cursorIndex == length)
                Forget();
        }

        public void MoveLineStart() { Both(PreviousLineFeed(Min - 1) + 1); }
        public void MoveLineEnd() { Both(NextLineFeed(Max)); }
        public void MoveGraphicalLineStart() { Both(GetGraphicalLineStart(Min)); }
        public void MoveGraphicalLineEnd() { Both(GetGraphicalLineEnd(Max)); }
        public void MoveTextStart() { Both(0); }
        public void MoveTextEnd() { Both(length); }

        public void MoveParagraphForward()
        {
            cursorIndex = Max;
            if (cursorIndex < length)
                Both(NextLineFeed(cursorIndex + 1));
        }

        public void MoveParagraphBackward()
        {
            cursorIndex = Min;
            Both(cursorIndex >= 2 ? PreviousLineFeed(cursorIndex - 2) + 1 : 0);
        }

        public void MoveWordLeft()
        {
            cursorIndex = Min;
            Both(FindStartOfPrevWord(cursorIndex));
        }

        public void MoveWordRight()
        {
            cursorIndex = Max;
            Both(FindEndOfNextWord(cursorIndex));
            Forget();
        }

        public void MoveToStartOfNextWord()
        {
            Forget();
            if (hasSelection)
                MoveRight();
            else
                Both(FindNextWordBoundary(cursorIndex));
        }

        public void MoveToStartOfPreviousWord()
        {
            Forget();
            if (hasSelection)
                MoveLeft();
            else
                Both(FindPrevWordBoundary(cursorIndex));
        }

        public void MoveCursorToPosition(Vector2 cursorPosition) { Both(IndexAt(cursorPosition)); }
        public void SelectToPosition(Vector2 cursorPosition) { cursorIndex = IndexAt(cursorPosition); }

        // [SECTION] Selections

        public void SelectLeft() { cursorIndex = Math.Max(cursorIndex - 1, 0); }
        public void SelectRight() { cursorIndex = Math.Min(cursorIndex + 1, length); }

        public void SelectUp()
        {
            UpdateGraphicalCursorPos();
            graphicalCursorPos.y -= style.lineHeight;
            cursorIndex = IndexAt(graphicalCursorPos);
        }

        public void SelectDown()
        {
            UpdateGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight;
            cursorIndex = IndexAt(graphicalCursorPos);
        }

        public void SelectTextStart() { cursorIndex = 0; }
        public void SelectTextEnd() { cursorIndex = length; }

        public void SelectToStartOfNextWord()
        {
            Forget();
            cursorIndex = FindNextWordBoundary(cursorIndex);
        }

        public void SelectToStartOfPreviousWord()
        {
            Forget();
            cursorIndex = FindPrevWordBoundary(cursorIndex);
        }

        public void SelectWordRight()
        {
            Forget();
            int anchor = selectIndex;
            bool before = cursorIndex < anchor;
            selectIndex = cursorIndex;
            MoveWordRight();
            selectIndex = anchor;
            if (before && cursorIndex > anchor)
                cursorIndex = anchor;
        }

        public void SelectWordLeft()
        {
            Forget();
            int anchor = selectIndex;
            bool after = cursorIndex > anchor;
            selectIndex = cursorIndex;
            MoveWordLeft();
            selectIndex = anchor;
            if (after && cursorIndex < anchor)
                cursorIndex = anchor;
        }

        public void SelectGraphicalLineStart()
        {
            Forget();
            cursorIndex = GetGraphicalLineStart(cursorIndex);
        }

        public void SelectGraphicalLineEnd()
        {
            Forget();
            cursorIndex = GetGraphicalLineEnd(cursorIndex);
        }

        public void ExpandSelectGraphicalLineStart()
        {
            Forget();
            if (cursorIndex < selectIndex)
                cursorIndex = GetGraphicalLineStart(cursorIndex);
            else
            {
                int old = cursorIndex;
                cursorIndex = GetGraphicalLineStart(selectIndex);
                selectIndex = old;
            }
        }

        public void ExpandSelectGraphicalLineEnd()
        {
            Forget();
            if (selectIndex < cursorIndex)
                cursorIndex = GetGraphicalLineEnd(cursorIndex);
            else
            {
                int old = cursorIndex;
                cursorIndex = GetGraphicalLineEnd(selectIndex);
                selectIndex = old;
            }
        }

        public void SelectParagraphForward()
        {
            Forget();
            bool before = cursorIndex < selectIndex;
            if (cursorIndex < length)
            {
                cursorIndex = NextLineFeed(cursorIndex + 1);
                if (before && cursorIndex > selectIndex)
                    cursorIndex = selectIndex;
            }
        }

        public void SelectParagraphBackward()
        {
            Forget();
            bool after = cursorIndex > selectIndex;
            if (cursorIndex < 2)
                cursorIndex = 0;
            else
            {
                cursorIndex = PreviousLineFeed(cursorIndex - 2) + 1;
                if (after && cursorIndex < selectIndex)
                    cursorIndex = selectIndex;
            }
        }

        public void SelectAll()
        {
            cursorIndex = 0;
            selectIndex = length;
            Forget();
        }

        public void SelectNone()
        {
            selectIndex = cursorIndex;
            Forget();
        }

        public void SelectCurrentWord()
        {
            Forget();
            selectIndex = cursorIndex;
            if (length == 0)
                return;
            if (cursorIndex >= length)
                Both(length - 1);
            cursorIndex = FindEndOfClassification(cursorIndex, 1);
            selectIndex = FindEndOfClassification(selectIndex, -1);
        }

        public void SelectCurrentParagraph()
        {
            Forget();
            if (cursorIndex < length)
            {
                int feed = text.IndexOf('\n', cursorIndex);
                cursorIndex = feed < 0 ? length : feed + 1;
            }
            if (selectIndex != 0)
                selectIndex = PreviousLineFeed(selectIndex - 1) + 1;
        }

        public void DrawCursor()
        {
            style.DrawWithTextSelection(position, content, controlID, cursorIndex, selectIndex);
        }

        // [SECTION] Key bindings

        private static void MapKey(string key, TextEditOp action) { s_KeyActions[Event.KeyboardEvent(key)] = action; }

        private static void InitKeyActions()
        {
            if (s_KeyActions != null)
                return;
            s_KeyActions = new Hashtable();
            MapKey("left", TextEditOp.MoveLeft);
            MapKey("right", TextEditOp.MoveRight);
            MapKey("up", TextEditOp.MoveUp);
            MapKey("down", TextEditOp.MoveDown);
            MapKey("#left", TextEditOp.SelectLeft);
            MapKey("#right", TextEditOp.SelectRight);
            MapKey("#up", TextEditOp.SelectUp);
            MapKey("#down", TextEditOp.SelectDown);
            MapKey("delete", TextEditOp.Delete);
            MapKey("backspace", TextEditOp.Backspace);
            int platform = (int)Application.platform;
            if (platform == 2 || platform == 5)
            {
                MapKey("home", TextEditOp.MoveGraphicalLineStart);
                MapKey("end", TextEditOp.MoveGraphicalLineEnd);
                MapKey("^left", TextEditOp.MoveToStartOfPreviousWord);
                MapKey("^right", TextEditOp.MoveToStartOfNextWord);
                MapKey("^up", TextEditOp.MoveParagraphBackward);
                MapKey("^down", TextEditOp.MoveParagraphForward);
                MapKey("#^left", TextEditOp.SelectToStartOfPreviousWord);
                MapKey("#^right", TextEditOp.SelectToStartOfNextWord);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#home", TextEditOp.SelectGraphicalLineStart);
                MapKey("#end", TextEditOp.SelectGraphicalLineEnd);
                MapKey("#%left", TextEditOp.SelectAll);
                MapKey("^x", TextEditOp.Cut);
                MapKey("^c", TextEditOp.Copy);
                MapKey("^v", TextEditOp.Paste);
            }
            else
            {
                MapKey("^left", TextEditOp.MoveGraphicalLineStart);
                MapKey("^right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("&left", TextEditOp.MoveWordLeft);
                MapKey("&right", TextEditOp.MoveWordRight);
                MapKey("&up", TextEditOp.MoveParagraphBackward);
                MapKey("&down", TextEditOp.MoveParagraphForward);
                MapKey("%left", TextEditOp.MoveGraphicalLineStart);
                MapKey("%right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("%up", TextEditOp.MoveTextStart);
                MapKey("%down", TextEditOp.MoveTextEnd);
                MapKey("#home", TextEditOp.SelectTextStart);
                MapKey("#end", TextEditOp.SelectTextEnd);
                MapKey("#^left", TextEditOp.ExpandSelectGraphicalLineStart);
                MapKey("#^right", TextEditOp.ExpandSelectGraphicalLineEnd);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#&left", TextEditOp.SelectWordLeft);
                MapKey("#&right", TextEditOp.SelectWordRight);
                MapKey("#&up", TextEditOp.SelectParagraphBackward);
                MapKey("#&down", TextEditOp.SelectParagraphForward);
                MapKey("#%left", TextEditOp.ExpandSelectGraphicalLineStart);
                MapKey("#%right", TextEditOp.ExpandSelectGraphicalLineEnd);
                MapKey("#%up", TextEditOp.SelectTextStart);
                MapKey("#%down", TextEditOp.SelectTextEnd);
                MapKey("%a", TextEditOp.SelectAll);
                MapKey("%x", TextEditOp.Cut);
                MapKey("%c", TextEditOp.Copy);
                MapKey("%v", TextEditOp.Paste);
                MapKey("^d", TextEditOp.Delete);
                MapKey("^h", TextEditOp.Backspace);
                MapKey("^b", TextEditOp.MoveLeft);
                MapKey("^f", TextEditOp.MoveRight);
                MapKey("^a", TextEditOp.MoveLineStart);
                MapKey("^e", TextEditOp.MoveLineEnd);
            }
        }

        // True when the key is bound to an editing operation (which then ran).
        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            Event.Modifiers kept = e.modifiers;
            e.modifiers &= ~(Event.Modifiers)32;
            bool bound = s_KeyActions.Contains(e);
            if (bound)
                PerformOperation((TextEditOp)s_KeyActions[e]);
            e.modifiers = kept;
            return bound;
        }

        // Runs one operation; true when it changed the text.
        public bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: Both(0); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveGraphicalLineStart: MoveGraphicalLineStart(); break;
                case TextEditOp.MoveGraphicalLineEnd: MoveGraphicalLineEnd(); break;
                case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
                case TextEditOp.MoveWordRight: MoveWordRight(); break;
                case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
                case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
                case TextEditOp.MoveToStartOfNextWord: MoveToStartOfNextWord(); break;
                case TextEditOp.MoveToStartOfPreviousWord: MoveToStartOfPreviousWord(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectTextStart: cursorIndex = 0; break;
                case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
                case TextEditOp.ExpandSelectGraphicalLineStart: ExpandSelectGraphicalLineStart(); break;
                case TextEditOp.ExpandSelectGraphicalLineEnd: ExpandSelectGraphicalLineEnd(); break;
                case TextEditOp.SelectGraphicalLineStart: SelectGraphicalLineStart(); break;
                case TextEditOp.SelectGraphicalLineEnd: SelectGraphicalLineEnd(); break;
                case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
                case TextEditOp.SelectWordRight: SelectWordRight(); break;
                case TextEditOp.SelectToStartOfPreviousWord: SelectToStartOfPreviousWord(); break;
                case TextEditOp.SelectToStartOfNextWord: SelectToStartOfNextWord(); break;
                case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
                case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
                case TextEditOp.Delete: return Delete();
                case TextEditOp.Backspace: return Backspace();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: Copy(); break;
                case TextEditOp.Paste: return Paste();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.SelectNone: selectIndex = cursorIndex; Forget(); break;
                default:
                    Debug.Log("Unimplemented text editing operation: " + (int)operation);
                    break;
            }
            return false;
        }
    }
}
