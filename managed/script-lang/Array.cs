// The script language's dynamic array: an ordered, growable list of object references that scripts
// fill without an element type and turn into a typed built-in array when an engine API needs one.
// Members are declared in the order the language's compiled code expects them.
using System;
using System.Collections;

namespace KreloScript.Lang
{
    public class Array : CollectionBase
    {
        private const string kDefaultSeparator = ",";

        // Values reach scripts unchanged.
        public static object Coerce(object value) { return value; }

        // A string is one element; any other value is enumerated (null raises ArgumentNullException).
        public Array(object value)
        {
            if (value is string)
                Add(value);
            else
                AddRange((IEnumerable)value);
        }

        public Array() : base() { }

        // A built-in array of the element type when type is an array type; else this array.
        public object ToBuiltin(Type type)
        {
            if (type.IsArray)
                return ToArray(type.GetElementType());
            return this;
        }

        public System.Array ToArray(Type elementType) { return InnerList.ToArray(elementType); }

        public void Add(object value) { InnerList.Add(value); }

        public int Push(object value)
        {
            InnerList.Add(value);
            return InnerList.Count;
        }

        public int Unshift(object value, params object[] values) { return InsertFront(value, values); }

        public override string ToString() { return Join(kDefaultSeparator); }

        public string Join(string separator) { return Builtins.join(InnerList, separator); }

        public object this[int index] { get { return InnerList[index]; } }

        public void AddRange(IEnumerable values)
        {
            if (values == null)
                throw new ArgumentNullException("values");
            IEnumerator enumerator = values.GetEnumerator();
            try
            {
                while (enumerator.MoveNext())
                    InnerList.Add(enumerator.Current);
            }
            finally
            {
                IDisposable disposable = enumerator as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
        }

        public int InsertFront(object value, object values)
        {
            if (values == null)
                throw new ArgumentNullException("values");
            object[] items = (object[])values;
            InnerList.InsertRange(0, items);
            InnerList.Insert(0, value);
            return InnerList.Count;
        }

        static Array() { }
    }
}
