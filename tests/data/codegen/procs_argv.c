/*                                                                          * 
 *    Source file procs.c  (created by vyr)
 *    Creation date DATE
 *    -- editing not recommended --
 *                                                                          */
/* Generated from the editor's source template: the circuit's units are
 * built by main() (or by the procedures of its containers), joined as
 * the wires join them, and run for the given number of steps. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rux_all.h"
#include "rux_stdr.h"


/* The parameters' option definitions, made into "procs.opt" by the makefile: */
#if 0

#endif
#include "procs.h"

char* gtArg0 = "hi";
int giArg1 = 3;


/**************************************************************************** 
 *
 *  Subunit Box0  [at depth 1]: 
 *
 ****************************************************************************/

unitptr Box0(
   int   iArg0, /*  */
   unitptr Host /* host unit */
)
{

   unitptr uBox0, uForOp0;

   uBox0 = primitive_unit2(2,"s5","f10", 1,"s5", Host);
   if(!uBox0){
      error_msg(0,"Box0",0,"failed to create unit\n");
      return NULL;
   }
   label(uBox0,"CONTAINER");

   /* creating units: */

   uForOp0 = for_op(0,iArg0,"",uBox0);

   return uBox0;

}  /* end of Box0() */


/**************************************************************************** 
 *
 *  Subunit Box2  [at depth 1]: 
 *
 ****************************************************************************/

unitptr Box2(
   int   iArg0, /*  */
   unitptr Host /* host unit */
)
{

   unitptr uBox2, uForOp2;

   uBox2 = primitive_unit2(2,"s5","f10", 1,"s5", Host);
   if(!uBox2){
      error_msg(0,"Box2",0,"failed to create unit\n");
      return NULL;
   }
   label(uBox2,"CONTAINER");

   /* creating units: */

   uForOp2 = for_op(0,5,"",uBox2);

   return uBox2;

}  /* end of Box2() */


/**************************************************************************** 
 *
 *  Main program:
 *
 ****************************************************************************/

int main(int argc, char* argv[]) {

   unitptr uHost, uBox0, uBox1, uBox2, uForOp3, uForOp4, uForOp5,
      uForOp6;

   int iNumSteps=1,bTrace=0;
   int bNoAdapt=1; /* to omit adaptation, change this */
   char tLoadFile[80]="",tSaveFile[80]="";

   if (argc > 1) gtArg0 = argv[1];
   if (argc > 2) giArg1 = atoi(argv[2]);

   init_rux(); uHost=ROOT;

   rux_widget_font(3); 

   /* creating units: */

   uBox0 = Box0((int) 2,uHost);
   uBox1 = Box0((int) 4,uHost);
   uBox2 = Box2((int) 2,uHost);
   uForOp3 = for_op(0,giArg1,"",uHost);
   uForOp4 = for_op(0,giArg1,"",uHost);
   uForOp5 = for_op(0,giArg1,"",uHost);
   uForOp6 = for_op(0,giArg1,"",uHost);

   /* making connections: */

   joinfields(uBox0,uBox1,out_[0],in_[0]);
   join(uBox0,uBox2,out_[0],in_[0],0,1);
   join(uBox0,uBox2,out_[0],in_[0],3,4);

   rux_immediate_join();

   /* here put exec-calls: */

   {
      /* the run: VYR_STEPS in the environment overrides the step count */
      int iStep;
      const char *pcSteps = getenv("VYR_STEPS");
      if (pcSteps && atoi(pcSteps) > 0) iNumSteps = atoi(pcSteps);
      if (tLoadFile[0] && rux_load_circuit_data(tLoadFile, uHost) < 0) {
         fprintf(stderr, "cannot load %s\n", tLoadFile);
         return 1;
      }
      for (iStep = 0; iStep < iNumSteps; iStep++) {
         if (bTrace) fprintf(stderr, "step %d\n", iStep + 1);
         exec_unit(uHost);
         if (!bNoAdapt) adapt_unit(uHost);
      }
      fflush(stdout);
      if (tSaveFile[0]) {
         /* the editor's data file of the circuit; a failed save fails the run */
         FILE *fpSave = fopen(tSaveFile, "w");
         int bSaved = fpSave && rux_save_circuit_data(fpSave, uHost) == 0;
         if (fpSave && fclose(fpSave) != 0) bSaved = 0;
         if (!bSaved) {
            fprintf(stderr, "cannot save %s\n", tSaveFile);
            return 1;
         }
      }
   }
   return 0;
} /* end of main() */

