// Writes docs/scripting-api.md: the messages a behaviour receives (the engine's table, as `kdata messages`
// prints it), the members people commonly look for that the engine's assembly lacks, and every public
// type of the assembly with its public and protected members, read by reflection.
//
//     mono KreloScriptingReference.exe KreloEngine.dll MESSAGES.tsv > scripting-api.md

using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text;

public static class ScriptingReference
{
    const BindingFlags Declared = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                  BindingFlags.Static | BindingFlags.DeclaredOnly;

    static readonly Dictionary<Type, string> Keywords = new Dictionary<Type, string> {
        {typeof(void), "void"}, {typeof(bool), "bool"}, {typeof(byte), "byte"}, {typeof(sbyte), "sbyte"},
        {typeof(short), "short"}, {typeof(ushort), "ushort"}, {typeof(int), "int"}, {typeof(uint), "uint"},
        {typeof(long), "long"}, {typeof(ulong), "ulong"}, {typeof(float), "float"}, {typeof(double), "double"},
        {typeof(char), "char"}, {typeof(string), "string"}, {typeof(object), "object"}, {typeof(decimal), "decimal"}};

    static readonly Dictionary<string, string> Operators = new Dictionary<string, string> {
        {"op_Addition", "+"}, {"op_Subtraction", "-"}, {"op_Multiply", "*"}, {"op_Division", "/"},
        {"op_Modulus", "%"}, {"op_Equality", "=="}, {"op_Inequality", "!="}, {"op_LessThan", "<"},
        {"op_GreaterThan", ">"}, {"op_LessThanOrEqual", "<="}, {"op_GreaterThanOrEqual", ">="},
        {"op_UnaryNegation", "-"}, {"op_UnaryPlus", "+"}, {"op_LogicalNot", "!"}, {"op_True", "true"},
        {"op_False", "false"}, {"op_BitwiseAnd", "&"}, {"op_BitwiseOr", "|"}};

    // What people used to other engines' APIs reach for: shown under "Not provided" while the assembly
    // lacks it, with what it has of the name.
    struct Expectation
    {
        public string Type, Member, Text;
        public int Parameters; // -1: any; else the parameter count looked for
        public bool Generic;
        public string Instead; // "Type.member" named when the assembly has it
        public Expectation(string type, string member, string text, int parameters, bool generic, string instead = null)
        {
            Type = type; Member = member; Text = text; Parameters = parameters; Generic = generic; Instead = instead;
        }
    }

    static readonly Expectation[] Expected = {
        new Expectation("Component", "GetComponent", "Component.GetComponent<T>()", 0, true),
        new Expectation("GameObject", "GetComponent", "GameObject.GetComponent<T>()", 0, true),
        new Expectation("GameObject", "AddComponent", "GameObject.AddComponent<T>()", 0, true),
        new Expectation("Component", "renderer", "Component.renderer", -1, false, "Component.GetComponent"),
        new Expectation("Component", "audio", "Component.audio", -1, false, "Component.GetComponent"),
        new Expectation("Component", "GetComponentInChildren", "Component.GetComponentInChildren<T>()", 0, true),
        new Expectation("Object", "FindObjectOfType", "Object.FindObjectOfType<T>()", 0, true),
        new Expectation("Rigidbody", "AddForce", "Rigidbody.AddForce(Vector3 force)", 1, false),
        new Expectation("Rigidbody", "AddRelativeForce", "Rigidbody.AddRelativeForce(Vector3 force)", 1, false),
        new Expectation("Rigidbody", "AddTorque", "Rigidbody.AddTorque(Vector3 torque)", 1, false),
        new Expectation("Rigidbody", "AddRelativeTorque", "Rigidbody.AddRelativeTorque(Vector3 torque)", 1, false),
        new Expectation("Rigidbody", "AddForceAtPosition", "Rigidbody.AddForceAtPosition(Vector3 force, Vector3 position)", 2, false),
        new Expectation("Rigidbody", "AddExplosionForce", "Rigidbody.AddExplosionForce(float force, Vector3 position, float radius)", 3, false),
        new Expectation("Transform", "Translate", "Transform.Translate(Vector3 translation)", 1, false),
        new Expectation("Transform", "Rotate", "Transform.Rotate(Vector3 eulerAngles)", 1, false),
        new Expectation("Transform", "LookAt", "Transform.LookAt(Transform target)", 1, false),
        new Expectation("Input", "GetAxis", "Input.GetAxis(string axisName)", 1, false),
        new Expectation("Input", "GetKey", "Input.GetKey(KeyCode key)", 1, false),
        new Expectation("Input", "GetMouseButton", "Input.GetMouseButton(int button)", 1, false),
        new Expectation("Input", "mousePosition", "Input.mousePosition", -1, false),
        new Expectation("Input", "touches", "Input.touches", -1, false, "iPhoneInput.touches"),
        new Expectation("Input", "acceleration", "Input.acceleration", -1, false, "iPhoneInput.acceleration"),
        new Expectation("Physics", "Raycast", "Physics.Raycast(Ray ray, out RaycastHit hit)", 2, false),
        new Expectation("AudioSource", "PlayOneShot", "AudioSource.PlayOneShot(AudioClip clip)", 1, false),
        new Expectation("Object", "Instantiate", "Object.Instantiate(Object original)", 1, false),
        new Expectation("MonoBehaviour", "StartCoroutine", "MonoBehaviour.StartCoroutine(IEnumerator routine)", 1, false),
        new Expectation("MonoBehaviour", "Invoke", "MonoBehaviour.Invoke(string methodName, float time)", 2, false),
        new Expectation("Debug", "DrawLine", "Debug.DrawLine(Vector3 start, Vector3 end)", -1, false),
        // The automatic layout's controls: GUILayout has only its options; GUI places controls by rectangle
        new Expectation("GUILayout", "Label", "GUILayout.Label(string text)", -1, false, "GUI.Label"),
        new Expectation("GUILayout", "Button", "GUILayout.Button(string text)", -1, false, "GUI.Button"),
        new Expectation("GUILayout", "Box", "GUILayout.Box(string text)", -1, false, "GUI.Box"),
        new Expectation("GUILayout", "TextField", "GUILayout.TextField(string text)", -1, false, "GUI.TextField"),
        new Expectation("GUILayout", "Toggle", "GUILayout.Toggle(bool value, string text)", -1, false, "GUI.Toggle"),
        new Expectation("GUILayout", "HorizontalSlider", "GUILayout.HorizontalSlider(float value, float left, float right)", -1, false, "GUI.HorizontalSlider"),
        new Expectation("GUILayout", "BeginHorizontal", "GUILayout.BeginHorizontal()", -1, false),
        new Expectation("GUILayout", "BeginVertical", "GUILayout.BeginVertical()", -1, false),
        new Expectation("GUILayout", "BeginArea", "GUILayout.BeginArea(Rect screenRect)", -1, false, "GUI.BeginGroup"),
        new Expectation("GUILayout", "Space", "GUILayout.Space(float pixels)", -1, false),
        new Expectation("GUILayout", "FlexibleSpace", "GUILayout.FlexibleSpace()", -1, false),
    };

    public static int Main(string[] args)
    {
        if (args.Length != 2)
        {
            Console.Error.WriteLine("usage: KreloScriptingReference.exe KreloEngine.dll MESSAGES.tsv");
            return 2;
        }
        Assembly assembly = Assembly.LoadFrom(args[0]);
        Type[] types = assembly.GetExportedTypes().Where(t => !IsHidden(t)).OrderBy(t => TypeName(t), StringComparer.Ordinal).ToArray();
        var text = new StringBuilder();
        text.Append("# Scripting API\n\n");
        text.Append("Generated from `KreloEngine.dll` and the engine's message table (`make docs` writes it; a test checks it is\n" +
                    "current). Scripts use the namespace `KreloEngine`; behaviours derive from `MonoBehaviour`.\n\n");
        WriteMessages(File.ReadAllLines(args[1]), text);
        WriteAbsent(types, text);
        text.Append("## Types\n\nEach type's own members (see its base class for the inherited ones).\n");
        foreach (Type type in types)
            WriteType(type, text);
        Console.Out.Write(text.ToString());
        return 0;
    }

    static bool IsHidden(Type type)
    {
        return type.Name.StartsWith("<") || type.IsDefined(typeof(System.Runtime.CompilerServices.CompilerGeneratedAttribute), false);
    }

    static void WriteMessages(string[] lines, StringBuilder text)
    {
        text.Append("## Messages\n\n" +
                    "The methods the engine calls on a behaviour that declares them (public or not), by name; a parameter\n" +
                    "of another type, or more parameters, makes the method unusable and logs which message and class.\n" +
                    "Where a message has a parameter the method may also leave it out.\n\n" +
                    "| Method | Note |\n|---|---|\n");
        var forms = new Dictionary<string, List<string>>();
        var notes = new Dictionary<string, string>();
        var order = new List<string>();
        foreach (string line in lines)
        {
            if (line.Length == 0)
                continue;
            string[] cells = line.Split('\t');
            string name = cells[0];
            if (!forms.ContainsKey(name))
            {
                forms[name] = new List<string>();
                notes[name] = "";
                order.Add(name);
            }
            foreach (string parameters in cells[2].Split(new[] {" | "}, StringSplitOptions.None))
            {
                string form = "`" + cells[1] + " " + name + "(" + parameters.Trim() + ")`";
                if (!forms[name].Contains(form))
                    forms[name].Add(form);
            }
            if (cells.Length > 3 && cells[3].Length > 0)
                notes[name] = "never called by the player: " + cells[3];
        }
        foreach (string name in order)
        {
            string note = notes[name];
            if (forms[name].Any(f => f.StartsWith("`IEnumerator")))
                note = "may be a coroutine";
            text.Append("| " + string.Join(", ", forms[name].ToArray()) + " | " + note + " |\n");
        }
        text.Append("\n");
    }

    static void WriteAbsent(Type[] types, StringBuilder text)
    {
        text.Append("## Not provided\n\n" +
                    "Members often looked for that the assembly does not have, with what it has of the name.\n\n");
        foreach (Expectation expected in Expected)
        {
            Type type = types.FirstOrDefault(t => t.Name == expected.Type);
            MemberInfo[] members = type == null ? new MemberInfo[0] : type.GetMember(expected.Member, BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static);
            bool found = members.Any(m => Matches(m, expected));
            if (found)
                continue;
            string have = string.Join("; ", members.Select(m => "`" + MemberText(m) + "`").Distinct().OrderBy(s => s, StringComparer.Ordinal).ToArray());
            string instead = "";
            if (expected.Instead != null)
            {
                string[] parts = expected.Instead.Split('.');
                Type other = types.FirstOrDefault(t => t.Name == parts[0]);
                if (other != null && other.GetMember(parts[1], BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static).Length > 0)
                    instead = " (use `" + expected.Instead + "`)";
            }
            text.Append("- `" + expected.Text + "`" + (have.Length > 0 ? ": only " + have : type == null ? ": no type " + expected.Type : ": no member of the name") + instead + "\n");
        }
        text.Append("\n");
    }

    static bool Matches(MemberInfo member, Expectation expected)
    {
        MethodInfo method = member as MethodInfo;
        if (method == null)
            return !expected.Generic;
        if (expected.Generic != method.IsGenericMethodDefinition)
            return false;
        return expected.Parameters < 0 || method.GetParameters().Length == expected.Parameters;
    }

    static string TypeName(Type type)
    {
        if (type.IsByRef)
            return TypeName(type.GetElementType());
        if (type.IsArray)
            return TypeName(type.GetElementType()) + "[" + new string(',', type.GetArrayRank() - 1) + "]";
        string keyword;
        if (Keywords.TryGetValue(type, out keyword))
            return keyword;
        if (type.IsGenericParameter)
            return type.Name;
        string name = type.Name;
        int tick = name.IndexOf('`');
        if (tick >= 0)
            name = name.Substring(0, tick);
        if (type.IsGenericType)
            name += "<" + string.Join(", ", type.GetGenericArguments().Select(TypeName).ToArray()) + ">";
        if (type.IsNested)
            name = TypeName(type.DeclaringType) + "." + name;
        return name;
    }

    static string Literal(object value, Type type)
    {
        if (value == null)
            return type.IsValueType ? "default" : "null";
        if (value is string)
            return "\"" + value + "\"";
        if (value is bool)
            return (bool)value ? "true" : "false";
        if (type.IsEnum)
            return TypeName(type) + "." + Enum.GetName(type, value);
        if (value is float)
            return ((float)value).ToString("R", System.Globalization.CultureInfo.InvariantCulture) + "f";
        return Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture);
    }

    static string Parameters(ParameterInfo[] parameters)
    {
        return string.Join(", ", parameters.Select(p => {
            string prefix = p.ParameterType.IsByRef ? (p.IsOut ? "out " : "ref ") : "";
            if (p.IsDefined(typeof(ParamArrayAttribute), false))
                prefix = "params ";
            string text = prefix + TypeName(p.ParameterType) + " " + p.Name;
            if (p.IsOptional && p.DefaultValue != DBNull.Value)
                text += " = " + Literal(p.DefaultValue, p.ParameterType);
            return text;
        }).ToArray());
    }

    static string Access(MethodBase method)
    {
        string modifier = "";
        if (!method.DeclaringType.IsInterface && method.IsAbstract)
            modifier = "abstract ";
        else if (!method.DeclaringType.IsInterface && method.IsVirtual && !method.IsFinal)
        {
            MethodInfo info = method as MethodInfo;
            modifier = info != null && info.GetBaseDefinition() != info ? "override " : "virtual ";
        }
        return (method.IsFamily || method.IsFamilyOrAssembly ? "protected " : "") + (method.IsStatic ? "static " : "") + modifier;
    }

    static bool Visible(MethodBase method)
    {
        return method != null && (method.IsPublic || method.IsFamily || method.IsFamilyOrAssembly);
    }

    static string MemberText(MemberInfo member)
    {
        var constructor = member as ConstructorInfo;
        if (constructor != null)
            return Access(constructor) + TypeName(constructor.DeclaringType).Split('<')[0].Split('.').Last() + "(" + Parameters(constructor.GetParameters()) + ")";
        var field = member as FieldInfo;
        if (field != null)
        {
            string prefix = (field.IsFamily || field.IsFamilyOrAssembly ? "protected " : "") +
                            (field.IsLiteral ? "const " : field.IsStatic ? "static " : "") + (field.IsInitOnly ? "readonly " : "");
            string text = prefix + TypeName(field.FieldType) + " " + field.Name;
            if (field.IsLiteral)
                text += " = " + Literal(field.GetRawConstantValue(), field.FieldType);
            return text;
        }
        var property = member as PropertyInfo;
        if (property != null)
        {
            MethodInfo get = property.GetGetMethod(true), set = property.GetSetMethod(true);
            MethodInfo any = Visible(get) ? get : set;
            ParameterInfo[] index = property.GetIndexParameters();
            string name = index.Length > 0 ? "this[" + Parameters(index) + "]" : property.Name;
            return Access(any) + TypeName(property.PropertyType) + " " + name + " {" + (Visible(get) ? " get;" : "") +
                   (Visible(set) ? " set;" : "") + " }";
        }
        var info = member as EventInfo;
        if (info != null)
            return Access(info.GetAddMethod(true)) + "event " + TypeName(info.EventHandlerType) + " " + info.Name;
        var method = member as MethodInfo;
        if (method != null)
        {
            string op;
            ParameterInfo[] parameters = method.GetParameters();
            if (method.IsSpecialName && (method.Name == "op_Implicit" || method.Name == "op_Explicit"))
                return "static " + (method.Name == "op_Implicit" ? "implicit" : "explicit") + " operator " + TypeName(method.ReturnType) + "(" + Parameters(parameters) + ")";
            if (method.IsSpecialName && Operators.TryGetValue(method.Name, out op))
                return "static " + TypeName(method.ReturnType) + " operator " + op + "(" + Parameters(parameters) + ")";
            string generic = method.IsGenericMethodDefinition ? "<" + string.Join(", ", method.GetGenericArguments().Select(TypeName).ToArray()) + ">" : "";
            return Access(method) + TypeName(method.ReturnType) + " " + method.Name + generic + "(" + Parameters(parameters) + ")";
        }
        return member.Name;
    }

    static int Rank(MemberInfo member)
    {
        if (member is ConstructorInfo) return 0;
        if (member is FieldInfo) return 1;
        if (member is PropertyInfo) return 2;
        if (member is EventInfo) return 3;
        return 4;
    }

    static bool Shown(MemberInfo member)
    {
        if (member.IsDefined(typeof(System.Runtime.CompilerServices.CompilerGeneratedAttribute), false) || member.Name.StartsWith("<"))
            return false;
        var field = member as FieldInfo;
        if (field != null)
            return (field.IsPublic || field.IsFamily || field.IsFamilyOrAssembly) && !field.IsSpecialName;
        var property = member as PropertyInfo;
        if (property != null)
            return Visible(property.GetGetMethod(true)) || Visible(property.GetSetMethod(true));
        var info = member as EventInfo;
        if (info != null)
            return Visible(info.GetAddMethod(true));
        var method = member as MethodBase;
        if (method == null || !Visible(method) || method.Name == "Finalize")
            return false;
        // Accessors show with their property or event; operators are special names too
        return !method.IsSpecialName || method is ConstructorInfo || method.Name.StartsWith("op_");
    }

    static string Kind(Type type)
    {
        if (type.IsEnum) return "enum";
        if (type.IsInterface) return "interface";
        if (type.IsValueType) return "struct";
        if (typeof(Delegate).IsAssignableFrom(type)) return "delegate";
        if (type.IsAbstract && type.IsSealed) return "static class";
        return (type.IsAbstract ? "abstract " : type.IsSealed ? "sealed " : "") + "class";
    }

    static void WriteType(Type type, StringBuilder text)
    {
        string kind = Kind(type);
        string heading = "\n### " + TypeName(type) + "\n\n" + kind;
        if (!type.IsEnum && !type.IsValueType && type.BaseType != null && type.BaseType != typeof(object) && kind != "delegate")
            heading += ", derives from `" + TypeName(type.BaseType) + "`";
        Type[] interfaces = type.GetInterfaces().Where(i => i.IsPublic && (type.BaseType == null || !i.IsAssignableFrom(type.BaseType))).ToArray();
        if (interfaces.Length > 0 && !type.IsEnum)
            heading += ", implements " + string.Join(", ", interfaces.Select(i => "`" + TypeName(i) + "`").OrderBy(s => s, StringComparer.Ordinal).ToArray());
        text.Append(heading + "\n");
        var lines = new List<string>();
        if (type.IsEnum)
        {
            Type underlying = Enum.GetUnderlyingType(type);
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Static).OrderBy(f => Convert.ToInt64(f.GetRawConstantValue())).ThenBy(f => f.Name, StringComparer.Ordinal))
                lines.Add(field.Name + " = " + Convert.ToString(Convert.ChangeType(field.GetRawConstantValue(), underlying), System.Globalization.CultureInfo.InvariantCulture));
        }
        else if (kind == "delegate")
        {
            MethodInfo invoke = type.GetMethod("Invoke");
            lines.Add("delegate " + TypeName(invoke.ReturnType) + " " + type.Name + "(" + Parameters(invoke.GetParameters()) + ")");
        }
        else
        {
            foreach (MemberInfo member in type.GetMembers(Declared).Where(Shown).OrderBy(Rank).ThenBy(m => m.Name, StringComparer.Ordinal).ThenBy(m => MemberText(m), StringComparer.Ordinal))
                lines.Add(MemberText(member));
        }
        if (lines.Count == 0)
            return;
        text.Append("\n```csharp\n");
        foreach (string line in lines.Distinct())
            text.Append(line + "\n");
        text.Append("```\n");
    }
}
