## x as the record-set tables write numbers: the fewest significant digits
## that read back as x (%g's form, as std::to_chars gives for the damping
## ratios and steps the tests use), -0 as 0.
function text = shortest_number (x)
  if (x == 0)
    text = "0";
    return;
  endif
  for digits = 1:17
    text = sprintf ("%.*g", digits, x);
    if (str2double (text) == x)
      return;
    endif
  endfor
endfunction
