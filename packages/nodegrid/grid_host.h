/* The host's side of a node grid: the classes `topology` and `node` as a program that loads a grid object declares them, with the fields and the virtual slot order the grids fill and call.
 *
 * The host defines node's constructor and destructor. The constructor
 * starts the link count at 0 and gives the link array room for `links`
 * pointers, allocated so that free releases it; the grid frees that array
 * itself, so the destructor must not. A grid is made by the library's
 * create_net and deleted by the host through the virtual destructor. */
#ifndef RUX_NODEGRID_GRID_HOST_H
#define RUX_NODEGRID_GRID_HOST_H

class node {
public:
    int nlinks;   /* links made so far                       */
    node **links; /* the linked nodes: room for p pointers   */
    node(int index, int links);
    ~node();
};

class topology {
public:
    int dim;      /* dimension of the grid's positions (2)   */
    int reserved; /* the host's; the grid leaves it alone    */
    int nlinks;   /* neighbours per node                     */
    int nnodes;   /* number of nodes                         */
    node **nodes; /* the nodes, by index                     */

    /* Points are two floats (x, y); i and j are node indices. */
    virtual float get_radius(int i) = 0;
    virtual float *get_pos(int i) = 0;
    virtual float *get_pos_orig(int i) = 0;
    virtual float dist0(float *p, int i) = 0;
    virtual float dist1(int i, int j) = 0;
    virtual float dist(float *p, float *q) = 0;
    virtual void translate(float *p, float *q) = 0;
    virtual void translate_orig(float *a) = 0;
    virtual void rotate(float *p, float *q) = 0;
    /* r: a new block (free releases it) of the first index of each ring and
     * the node count; returns the number of entries */
    virtual int create_search_range(int **r) = 0;
    virtual ~topology() {}
};

/* The one entry of a grid library: the new grid, or null. */
extern "C" topology *create_net(int argc, char **argv);

#endif
