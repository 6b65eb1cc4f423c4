/* Actors that show a poly data in a render engine: glyphs at the points, the poly data's cells as a surface, the convex hull and labelled cube axes. */
#ifndef VYR_VTK_ACTORS_H
#define VYR_VTK_ACTORS_H

class vtkActor;
class vtkConeSource;
class vtkCubeAxesActor2D;
class vtkCubeSource;
class vtkCylinderSource;
class vtkHull;
class vtkLookupTable;
class vtkOutlineSource;
class vtkPolyDataMapper;
class vtkPolyDataNormals;
class vtkProgrammableGlyphFilter;
class vtkSphereSource;
class vtkTransform;
class vtkTransformPolyDataFilter;
class CPolyData;
class CRender;

/* One VTK actor with its lookup table and mapper, the engine it is shown in
 * and the user's picked and drag observers. The object's own Picked runs
 * before the user's picked observer, so that the user reads the pick. */
class CActor {
public:
    CActor();
    virtual ~CActor();
    CActor(const CActor &) = delete;
    CActor &operator=(const CActor &) = delete;

    virtual void ColorConst(float r, float g, float b);
    virtual void ColorPolyData() {}
    virtual void Picked();

    void SetWireframe();
    void SetSurface();
    void SetOpacity(float v);
    void SetAmbient(float v);
    void SetDiffuse(float v);
    void SetSpecular(float v);
    void SetPickable(int on);
    void SetDragable(int on);
    void SetPosition(float *p);
    void GetPosition(float *p);
    /* The 4x4 matrix, row by row. */
    void GetMatrix(float *m);
    /* n entries of four floats; n 0 or rgba null: 256 colours again. */
    void SetLookupTable(int n, float *rgba);
    /* fn(data) on every pick (drag); release(data) when the observer goes;
     * null fn removes it. */
    void SetUserPickedMethod(void (*fn)(void *), void *data, void (*release)(void *));
    void SetUserDragMethod(void (*fn)(void *), void *data, void (*release)(void *));

    vtkActor *actor;             /* owned                                   */
    vtkLookupTable *lookupTable; /* blue for low values to red, owned       */
    vtkPolyDataMapper *mapper;   /* made and released by each kind          */
    CRender *engine;             /* the engine showing the actor, or null   */
    unsigned long pickedTag;     /* the user's picked observer; 0 none      */
    unsigned long dragTag;       /* the user's drag observer; 0 none        */

protected:
    /* Leaves the old engine (queued removal) and joins the new one. */
    void BindEngine(CRender *render);
    /* Asks the engine, when there is one, to render. */
    void Render();
};

/* A cube, sphere, cylinder or cone at every point, chosen, scaled and
 * rotated per point from the point's components or from constants. */
class CGlyphs : public CActor {
public:
    CGlyphs();
    ~CGlyphs() override;

    void ColorConst(float r, float g, float b) override;
    void ColorPolyData() override;
    void Picked() override;

    void SetPolyData(CPolyData *pd);
    void SetRender(CRender *render);
    /* 0 cube, 1 sphere, 2 cylinder, 3 cone, other a cube; -1 hides them. */
    void SetGlyph(int kind);
    void SetGlyphComp(int comp);
    void SetScale(float s);
    void SetScaleComp(int comp);
    void SetRot(float x, float y, float z);
    void SetRotXComp(int comp);
    void SetRotYComp(int comp);
    void SetRotZComp(int comp);
    void Enable();
    void Disable();
    /* The poly data's points changed: the pipeline is refreshed. */
    void Modified();
    int GetPicked() const { return pickedPoint; }

    int scaleComp, glyphComp;         /* per-point components; -1 unused */
    int rotXComp, rotYComp, rotZComp; /* rotations in degrees; -1 unused */
    float angleX, angleY, angleZ;     /* constant rotations in degrees    */
    float scale;                      /* constant scale                   */
    int glyph;                        /* kind; -1 off                     */
    int glyphCount;                   /* input points the cell table covers */
    int *cellTable;                   /* output cells up to each point    */
    int pickedPoint;                  /* input point of the last pick     */
    CPolyData *polyData;
    vtkCubeSource *cube;
    vtkPolyDataNormals *cone; /* normals over a cone source       */
    vtkSphereSource *sphere;
    vtkCylinderSource *cylinder;
    vtkProgrammableGlyphFilter *glyphFilter;
    vtkTransformPolyDataFilter *transformFilter;
    vtkTransform *transform;
    int enabled;
    bool colorByData;         /* coloured by the poly data, not a constant       */
    vtkLookupTable *rgbTable; /* point i's colour at entry i, owned            */

private:
    void BuildRenderPipeLine();
    void UseTable();
    /* Coloured by the poly data's red-green-blue components. */
    bool ByRGB() const;
    void FillRGBTable();
    static void GlyphMethod(void *object);
};

/* The poly data's own cells as a surface; keeps the last picked cell. */
class CSurf : public CActor {
public:
    CSurf();
    ~CSurf() override;

    void ColorConst(float r, float g, float b) override;
    void ColorPolyData() override;
    void Picked() override;

    void SetPolyData(CPolyData *pd);
    void SetRender(CRender *render);
    bool HasPolyData() const { return polyData != nullptr; }
    void AddTriangle(int *ids);
    void AddPolygon(int *ids, int n);
    /* One four-point polygon per square of a rows x cols grid from point first. */
    void AddMesh(int rows, int cols, int first);
    int GetPickedCell() const { return pickedCell; }
    int *GetPickedPoints(int *n);
    float *GetPickedPos() { return pickedPos; }

    CPolyData *polyData;
    int pickedCell;     /* -1 none                                  */
    int pickedCount;    /* points of the picked cell                */
    int *pickedPoints;  /* new[] array, owned                       */
    float pickedPos[3]; /* in the mapper's coordinates              */
};

/* The convex hull of the points, by planes of a subdivided sphere. */
class CHull : public CActor {
public:
    explicit CHull(int recursion);
    ~CHull() override;

    void SetPolyData(CPolyData *pd);
    void SetRender(CRender *render);
    void SetRecursion(int depth);

    int recursion;
    CPolyData *polyData;
    vtkHull *hull;
};

/* An outline box with labelled cube axes around the poly data's bounds, or
 * around the visible scene when no poly data is set. */
class CAxes : public CActor {
public:
    CAxes();
    ~CAxes() override;

    void SetRender(CRender *render);
    void SetPolyData(CPolyData *pd);
    /* Bounds of the poly data or scene; (-1, 1) on each axis without points. */
    void SetBounds();
    /* Fixed bounds: the engine stops refitting them. */
    void SetBounds(float *b);
    void SetColorAxes(float r, float g, float b);
    void SetColorCube(float r, float g, float b);
    void SetLabels(const char *x, const char *y, const char *z);
    void SetNumLabels(int n);
    void SetScaling(int on);
    void SetFlyMode(int mode);
    void SetLabelFormat(const char *format);
    void SetFontFactor(float f);
    void SetCornerOffset(float f);
    void SetVisibility(int on);
    void SetShadow(int on);
    void Update();

    vtkOutlineSource *outline;
    vtkCubeAxesActor2D *cubeAxes;
    CPolyData *polyData;
};

#endif
