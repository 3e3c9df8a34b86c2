## A folder of its own for a test, removed when c is cleared.
##   [f, c] = scratch_folder ()
function [f, c] = scratch_folder ()
  f = tempname ();
  mkdir (f);
  c = onCleanup (@() remove_tree (f));
endfunction
