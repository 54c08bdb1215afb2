import { createRoot } from 'react-dom/client';
// First, so that the screens' style sheets come after the shared ones.
import './ui';
import { AppShell } from './shell/AppShell';
import { tameBrowser } from './shell/pageHandlers';

document.documentElement.dataset.theme = 'light';
tameBrowser();
createRoot(document.getElementById('root')!).render(<AppShell />);
