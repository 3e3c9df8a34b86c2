## oscstep run through the stand-in host's harness (see standin_call).
function varargout = oscstep (varargin)
  varargout = standin_call ("oscstep", nargout, varargin{:});
endfunction
