// A camera behaviour that draws through the material road after the camera's own render: it finds the
// material "QuadPaint" and the game object "Quad", gives the quad a mesh made here, and each frame
// makes the material's pass current and has the quad's renderer draw. From frame 30 the material is
// green.
using KreloEngine;

public class QuadDrawer : MonoBehaviour
{
    Material m_Material;
    Renderer m_Quad;
    int m_Frames;

    void Start()
    {
        foreach (Object o in Object.FindObjectsOfType(typeof(Material)))
            if (o.name == "QuadPaint")
                m_Material = (Material)o;
        GameObject quad = GameObject.Find("Quad");
        Mesh mesh = new Mesh();
        Vector3[] corners = new Vector3[4];
        corners[0].x = -0.5f; corners[0].y = -0.5f;
        corners[1].x = -0.5f; corners[1].y = 0.5f;
        corners[2].x = 0.5f; corners[2].y = 0.5f;
        corners[3].x = 0.5f; corners[3].y = -0.5f;
        mesh.vertices = corners;
        mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        ((MeshFilter)quad.GetComponent(typeof(MeshFilter))).mesh = mesh;
        m_Quad = (Renderer)quad.GetComponent(typeof(MeshRenderer));
        Debug.Log("QuadDrawer: " + m_Material.shader.name + " " + m_Material.color.r + " " + (m_Quad != null));
    }

    void Update()
    {
        if (m_Frames++ == 30)
        {
            Color green = new Color();
            green.g = 1; green.a = 1;
            m_Material.color = green;
        }
    }

    void OnPostRender()
    {
        if (m_Material.SetPass(0))
            m_Quad.Render(0);
    }
}
