/* The descriptor tables of the package "vtk": the classes CRender, CCamera, CPolyData, CGlyphs, CSurf, CHull, CAxes and CText, each line bound to the entry formed by its prefix and name. */
#include "package_internal.h"

/* The actor lines every actor class shares, in table order; each table
 * leaves out those its kind does not have. */
#define VTK_ACTOR_LINES_SHAPE                                                          \
    "actor_:", "void SetWires()", "void SetSurface()", "void SetOpacity(float fOpaq)", \
        "void ColorConstRUX(int iRuxColor)", "void ColorConstRGB(float fR, float fG, float fB)"
// These macros end without a comma, so the table must supply one after each. Two of them side by
// side without it would join the neighbouring strings into a single line, and the compiler would
// accept that.
#define VTK_ACTOR_LINES_LIGHT                                                         \
    "void SetAmbient (float)", "void SetDiffuse (float)", "void SetSpecular (float)", \
        "void SetPickable (int)", "void SetPickedCB (char *pcCallbacks)"
// Holds no prefix line of its own, like the light and place groups, so it must come after
// VTK_ACTOR_LINES_SHAPE, whose "actor_:" is then still in force.
#define VTK_ACTOR_LINES_LUT                                                                 \
    "void SetLUT(float *)", "void SetLUThue(float, float)", "void SetLUTsat(float, float)", \
        "void SetLUTval(float, float)", "void SetLUTalpha(float, float)"
// "actor_:" remains in force after this group; a table that adds methods of its own class has to
// give its prefix again.
#define VTK_ACTOR_LINES_PLACE                                                                    \
    "void SetDragable (int)", "void SetDragCB (char *pcCallbacks)", "void SetPosition (float*)", \
        "void GetPosition (float*)", "void GetMatrix (float*)"

namespace {

// A line ending in a colon sets the prefix for the lines below it: "void Update()" under
// "render_:" belongs to render_Update. Under "render_2_:" the script name SetBackgnd appears again
// with an array argument and belongs to render_2_SetBackgnd, so both forms keep separate C
// symbols. The null pointer ends the table.
const char *CRender_def[] = {
    "render_:",
    "CRender(int iWidth, int iHeight, char *pcTitle, char *pcOptions=NULL)",
    "FREE_CRender()",
    "LOAD_CRender()",
    "SAVE_CRender()",
    "CTRL_CRender()",
    "void Update()",
    "void ResetCamera()",
    "void SetParallelProjection(int bOn=1)",
    "void SetLightFollowCamera(int bOn=1)",
    "void SetInteractorStyle (char cValue)",
    "void SetPickTolerance(float fTol)",
    "void SetBackgnd(float fR, float fG, float fB)",
    "void SetAmbient(float fR, float fG, float fB)",
    "void GetAmbient(float *afColor)",
    "void World2Win(float*, float*)",
    "void Win2World(float*, float*)",
    "byte* GetImage()",
    "void PrintSelf ()",
    "render_2_:",
    "void SetBackgnd(float* afColor)",
    "void SetAmbient(float* afColor)",
    "float* GetAmbientPtr ()",
    nullptr,
};

// The freeing line is written "~CCamera()" here, while the function for it is camera_FREE_CCamera.
// The constructor's "class CRender" argument arrives as the engine pointer.
const char *CCamera_def[] = {
    "camera_:",
    "CCamera (class CRender)",
    "~CCamera()",
    "void  SetViewAngle (float fAngle)",
    "float GetViewAngle ()",
    "void  SetView (float *pPos, float *pFocal, float *pViewUp)",
    "void  GetView (float *pPos, float *pFocal, float *pViewUp)",
    "void  SetTM (float* TM)",
    "void  GetTM (float* TM)",
    "void  SetPosition (float, float, float)",
    "void  SetFocalPoint (float, float, float)",
    "void  SetViewUp (float, float, float)",
    "void  SetOrientation (float *pfAngles)",
    "void  GetOrientation (float *pfAngles)",
    nullptr,
};

// The count of an array is not in the signature but comes through dims: 12 floats given to SetData
// with iDim 3 make 4 points. GetBounds, GetData and GetPoint fill an array of the script, while
// the forms ending in Ptr return a new block and its count. Point indexes start at 0.
const char *CPolyData_def[] = {
    "polydata_:",
    "CPolyData()",
    "FREE_CPolyData()",
    "void Reset()",
    "void Update()",
    "void UpdatePoints()",
    "void UpdateColors()",
    "void SetData(float *pfData, int iDim)",
    "void CopyData(float *pfData, int iDim)",
    "void SetAxes(int iX, int iY, int iZ)",
    "void SetCompLUT(int iL)",
    "void SetCompsRGB(int iR, int iG, int iB)",
    "void GetBounds(float *afBounds)",
    "void GetData (int iPoint, float* pfData)",
    "void GetPoint (int iPoint, float* pfPoint)",
    "int* GetCellPointIds (int iCellId)",
    "float* GetBoundsPtr()",
    "float* GetDataPtr (int iPoint)",
    "float* GetPointPtr (int iPoint)",
    nullptr,
};

// The prefix changes twice: ColorPolyData and PrintSelf stand within the actor lines and so take
// "actor_", and only the lines after the second "glyphs_:" are the class's own. Moving a line
// across a prefix line changes the function it names.
const char *CGlyphs_def[] = {
    "glyphs_:",
    "CGlyphs(class CRender, class CPolyData)",
    "FREE_CGlyphs()",
    VTK_ACTOR_LINES_SHAPE,
    "void ColorPolyData()",
    VTK_ACTOR_LINES_LIGHT,
    VTK_ACTOR_LINES_LUT,
    VTK_ACTOR_LINES_PLACE,
    "void PrintSelf ()",
    "glyphs_:",
    "void GlyphByComp(int iComp)",
    "void GlyphByConst(int iType)",
    "void ScaleByComp(int iComp)",
    "void ScaleByConst(float fScale)",
    "void RotByComps(int iX, int iY, int iZ)",
    "void RotByConst(float fX, float fY, float fZ)",
    "int  GetPicked ()",
    "void Enable ()",
    "void Disable ()",
    nullptr,
};

// AddMeshes is given twice with the same script name, told apart by the element type of its array:
// the int form belongs to surf_i_AddMeshes and the float form to surf_f_AddMeshes.
const char *CSurf_def[] = {
    "surf_:",
    "CSurf(class CRender, class CPolyData)",
    "FREE_CSurf()",
    VTK_ACTOR_LINES_SHAPE,
    "void ColorPolyData()",
    VTK_ACTOR_LINES_LIGHT,
    VTK_ACTOR_LINES_LUT,
    VTK_ACTOR_LINES_PLACE,
    "surf_:",
    "void AddTriangle(int *aiPoints)",
    "void AddPolygon(int *aiPoints)",
    "void AddMesh (int iDx, int iDy, int iOffset=0)",
    "int  GetPickedCell ()",
    "int  GetPickedPoints (int *piIds)",
    "int* GetPickedPointsPtr ()",
    "surf_i_:",
    "void AddMeshes (int* piDims)",
    "surf_f_:",
    "void AddMeshes (float* pfDims)",
    nullptr,
};

// Leaves out ColorPolyData and the lookup table group, so a hull has only the constant colours of
// the shape group. Its constructor takes the recursion as a third argument.
const char *CHull_def[] = {
    "hull_:",
    "CHull(class CRender, class CPolyData, int iRecursion)",
    "FREE_CHull()",
    VTK_ACTOR_LINES_SHAPE,
    VTK_ACTOR_LINES_LIGHT,
    VTK_ACTOR_LINES_PLACE,
    "hull_:",
    "void SetRecursion(int iRec)",
    nullptr,
};

// Uses none of the shared actor groups. The second constructor, without a poly data, needs the
// prefix "axes_1_:" because two functions named axes_CAxes could not stand side by side; the one
// freeing line serves both.
const char *CAxes_def[] = {
    "axes_:",
    "CAxes(class CRender, class CPolyData)",
    "FREE_CAxes()",
    "void SetBounds(float *afBounds)",
    "void SetLabels(char *pcX, char *pcY, char *pcZ)",
    "void SetNumLabels(int iNum)",
    "void SetScaling(int iScale)",
    "void SetFlyMode(int iFlyMode)",
    "void SetLabelFormat(char *pcFmt)",
    "void SetFontFactor(float fFontFactor)",
    "void SetCornerOffset(float fOff)",
    "void SetVisibility(int iVis)",
    "void ColorAxes(float fR, float fG, float fB)",
    "void ColorCube(float fR, float fG, float fB)",
    "void SetShadow(int iVal)",
    "axes_1_:",
    "CAxes(class CRender)",
    nullptr,
};

// The "text_v_:" lines repeat four names with the position or colour as one array instead of three
// floats.
const char *CText_def[] = {
    "text_:",
    "CText(class CRender)",
    "FREE_CText()",
    "int Add(float fX, float fY, float fZ, char *pcText)",
    "void Remove()",
    "void SetString(int iNr, char *pcText)",
    "void SetScale(int iNr, float fScale)",
    "void SetDefaultScale(float fDefScale)",
    "void SetMode(int iMode)",
    "void SetColorRGB(int iNr, float fR, float fG, float fB)",
    "void SetDefaultColor(float fR, float fG, float fB)",
    "void SetPos(int iNr, float fX, float fY, float fZ)",
    "text_v_:",
    "int Add(float *pfPos, char *pcText)",
    "void SetPos(int iNr, float *pfPos)",
    "void SetColorRGB(int iNr, float *pfRGB)",
    "void SetDefaultColor(float *pfRGB)",
    nullptr,
};

} // namespace

/* The class letters a to h follow this order. */
extern "C" {

// By position CRender has the letter a, CCamera b and CText h. A class put in the middle would
// shift the letters after it, so a new one belongs just before the null pointer that ends the
// list.
__attribute__((visibility("default"))) const char **CLASSES_vtk[] = {
    CRender_def, CCamera_def, CPolyData_def, CGlyphs_def, CSurf_def,
    CHull_def,   CAxes_def,   CText_def,     nullptr,
};

// The symbol is a pointer variable and not a character array, so code that looks it up by name
// gets the address of a pointer.
__attribute__((visibility("default"))) const char *NAMESPACE = "vtk";

} // extern "C"
